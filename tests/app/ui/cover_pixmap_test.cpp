// A poster scaled once per box: cropped to the centre, sharp on high-density
// screens, and not scaled again while nothing changes.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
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

}  // namespace
}  // namespace vorn
