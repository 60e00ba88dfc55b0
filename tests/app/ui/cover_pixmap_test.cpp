// A poster scaled once per box: cropped to the centre, sharp on high-density
// screens, and not scaled again while nothing changes.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThreadPool>
#include <QCoreApplication>
#include <QWidget>

#include "app/ui/cover_pixmap.h"
#include "app/ui/paint_recorder.h"

namespace vorn {
namespace {

// 200 x 100: red on the left half, blue on the right.
QImage halves() {
  QImage image(200, 100, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, 100, 100, Qt::red);
  painter.fillRect(100, 0, 100, 100, Qt::blue);
  return image;
}

TEST(CoverPixmapTest, FillsTheBoxWithTheImagesCentre) {
  struct Case {
    QSize box;
    qreal ratio;
    QSize devicePixels;
  };
  const Case cases[] = {{{50, 100}, 1.0, {50, 100}}, {{50, 100}, 2.0, {100, 200}},
                        {{400, 100}, 1.0, {400, 100}}};
  const QImage image = halves();
  for (const Case& c : cases) {
    CoverPixmap cover;
    const QImage shown = cover.fitted(image, c.box, c.ratio).toImage();
    EXPECT_EQ(shown.size(), c.devicePixels) << c.box.width() << "@" << c.ratio;
    const int middle = shown.height() / 2;
    EXPECT_EQ(QColor(shown.pixel(1, middle)), QColor(Qt::red)) << c.box.width();
    EXPECT_EQ(QColor(shown.pixel(shown.width() - 2, middle)), QColor(Qt::blue)) << c.box.width();
  }
}

TEST(CoverPixmapTest, ScalesAgainOnlyWhenTheImageBoxOrDensityChanges) {
  const QImage image = halves();
  CoverPixmap cover;
  const qint64 first = cover.fitted(image, {50, 100}, 1.0).cacheKey();
  EXPECT_EQ(cover.fitted(image, {50, 100}, 1.0).cacheKey(), first);
  EXPECT_NE(cover.fitted(image, {60, 100}, 1.0).cacheKey(), first);
  const qint64 wider = cover.fitted(image, {60, 100}, 1.0).cacheKey();
  EXPECT_NE(cover.fitted(image, {60, 100}, 2.0).cacheKey(), wider);
  QImage other = image.copy();
  EXPECT_NE(cover.fitted(other, {60, 100}, 2.0).cacheKey(),
            cover.fitted(image, {60, 100}, 2.0).cacheKey());
  EXPECT_TRUE(cover.fitted(QImage(), {60, 100}, 1.0).isNull());
  EXPECT_TRUE(cover.fitted(image, {0, 100}, 1.0).isNull());
}

// A widget that paints the halves into a 50 x 100 box at (10, 5).
class CoverBox : public QWidget {
 public:
  CoverBox() { resize(80, 120); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintCoverImage(painter, cover_, image_, QRectF(10, 5, 50, 100));
  }

 private:
  QImage image_ = halves();
  CoverPixmap cover_;
};

TEST(CoverPixmapTest, APaintedCoverFillsOnlyItsBoxAndARepaintScalesNothing) {
  CoverBox box;
  QImage shown(box.size(), QImage::Format_RGB32);
  shown.fill(Qt::white);
  box.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);  // no background
  EXPECT_EQ(QColor(shown.pixel(11, 55)), QColor(Qt::red));
  EXPECT_EQ(QColor(shown.pixel(58, 55)), QColor(Qt::blue));
  // The image's own left and right quarters are cropped away, not drawn
  // beside the box.
  EXPECT_EQ(QColor(shown.pixel(5, 55)), QColor(Qt::white));
  EXPECT_EQ(QColor(shown.pixel(65, 55)), QColor(Qt::white));
  EXPECT_EQ(QColor(shown.pixel(30, 2)), QColor(Qt::white));
  EXPECT_TRUE(testing::repaintsWithoutScaling(box));
}

// A widget that counts its paints and draws one cover over its whole area.
class CountingCover : public QWidget {
 public:
  explicit CountingCover(QImage image = QImage()) : image_(std::move(image)) { resize(120, 60); }
  // Repaints nothing by itself.
  void setImage(QImage image) { image_ = std::move(image); }
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override {
    ++paints;
    QPainter painter(this);
    paintCoverImage(painter, cover_, image_, QRectF(rect()));
  }

 private:
  QImage image_;
  CoverPixmap cover_;
};

// A widget's paint scales nothing itself: it draws the image as it goes and
// asks a worker for the cover, then the widget is repainted with the cover,
// the event loop running meanwhile.
TEST(CoverPixmapTest, AWidgetsCoverIsMadeOffItsPaintAndRepaintsItWhenReady) {
  CountingCover widget;
  widget.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
  QCoreApplication::processEvents();
  widget.setImage(halves().scaled(2000, 1000));
  testing::PaintRecorder recorder(widget.size());
  recorder.record(widget);
  EXPECT_EQ(recorder.images(), 1);
  EXPECT_TRUE(recorder.pixmaps().empty());
  const int paintsBefore = widget.paints;
  ASSERT_TRUE(QTest::qWaitFor([&] { return widget.paints > paintsBefore; }));
  recorder.clear();
  recorder.record(widget);
  EXPECT_EQ(recorder.images(), 0);
  ASSERT_EQ(recorder.pixmaps().size(), 1u);

  QImage shown(widget.size(), QImage::Format_RGB32);
  widget.render(&shown, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(QColor(shown.pixel(1, 30)), QColor(Qt::red));
  EXPECT_EQ(QColor(shown.pixel(118, 30)), QColor(Qt::blue));
}

// A cover asked for while an earlier one is being made replaces it: only the
// last box's cover is ever given.
TEST(CoverPixmapTest, OnlyTheLastAskedCoverIsKept) {
  const QImage image = halves();
  CountingCover owner(image);
  CoverPixmap cover;
  EXPECT_EQ(cover.ready(image, {50, 100}, 1.0, &owner), nullptr);
  EXPECT_EQ(cover.ready(image, {80, 100}, 1.0, &owner), nullptr);
  const QPixmap* made = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (made = cover.ready(image, {80, 100}, 1.0, &owner)); }));
  EXPECT_EQ(made->size(), QSize(80, 100));
  // The earlier box's cover never replaces it, even once its worker is done.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(cover.ready(image, {80, 100}, 1.0, &owner)->cacheKey(), made->cacheKey());
  EXPECT_TRUE(cover.ready(QImage(), {80, 100}, 1.0, &owner)->isNull());
}

}  // namespace
}  // namespace vorn
