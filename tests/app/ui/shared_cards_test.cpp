// The poster card and the loading grid shared by the pages.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QStackedWidget>
#include <QTest>

#include "app/services/cache/network_image_cache.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/features/home/loading_grid.h"
#include "app/ui/video_card.h"
#include "platform/core/errors.h"
#include "app/ui/paint_recorder.h"
#include "support/fake_service.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::FakeReply;
bool waitUntilTrue(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, 10000);
}

QByteArray pngOf(const QSize& size, const QColor& color) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TEST(VideoCardTest, EachTextIsTheFirstKeyWhoseTrimmedTextIsNotEmpty) {
  struct Case {
    const char* video;
    const char* title;
    const char* poster;
    const char* remarks;
    const char* year;
  };
  const Case cases[] = {
      {R"({"vod_name":"  ","name":"Abc"})", "Abc", "", "", ""},
      {R"({"title":" Abc "})", " Abc ", "", "", ""},
      {R"({"vod_name":""})", "", "", "", ""},
      {R"({"vod_name":"片名","title":"别名"})", "片名", "", "", ""},
      {R"({"cover":"  https://img.example/c.jpg ","pic":"https://img.example/p.jpg"})", "",
       "https://img.example/c.jpg", "", ""},
      {R"({"vod_pic":"//img.example/v.jpg"})", "", "https://img.example/v.jpg", "", ""},
      {R"({"banner_url":null,"image_url":"","thumbnail":"https://img.example/t.jpg"})", "",
       "https://img.example/t.jpg", "", ""},
      {R"({"vod_remarks":"","remarks":"更新至10集"})", "", "", "更新至10集", ""},
      {R"({"vod_year":2021})", "", "", "", "2021"},
      {R"({"vod_year":" ","year":"","release_year":1999.5})", "", "", "", "1999.5"},
      {R"({"name":true})", "true", "", "", ""},
  };
  ThemeController theme;
  NetworkImageCache images;
  for (const Case& c : cases) {
    VideoCard card(Json::parse(c.video), {}, theme, images);
    EXPECT_EQ(card.title(), QString::fromUtf8(c.title)) << c.video;
    EXPECT_EQ(card.posterUrl(), QString::fromUtf8(c.poster)) << c.video;
    EXPECT_EQ(card.remarks(), QString::fromUtf8(c.remarks)) << c.video;
    EXPECT_EQ(card.year(), QString::fromUtf8(c.year)) << c.video;
  }
  VideoCard untitled(Json::parse(R"({"vod_name":"  "})"), {}, theme, images);
  EXPECT_EQ(untitled.shownTitle(), QStringLiteral("未知"));
}

TEST(VideoCardTest, ThePosterComesFromTheWindowsImageCacheAndAClickCallsOnTap) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  service.setReply("GET", QStringLiteral("/poster.png"),
                   FakeReply{200, {{"Content-Type", "image/png"}}, pngOf({70, 100}, Qt::red)});
  service.setReply("GET", QStringLiteral("/broken.png"), FakeReply::text("not an image"));
  ThemeController theme;
  NetworkImageCache images;
  int taps = 0;
  const Json video = {{"vod_name", "Abc"}, {"vod_pic", service.url("/poster.png").toStdString()}};
  VideoCard card(video, [&] { ++taps; }, theme, images);
  card.resize(card.sizeHint());
  card.show();
  ASSERT_TRUE(waitUntilTrue([&] { return card.hasPoster(); }));
  EXPECT_EQ(images.pictureBytes(), card.poster().sizeInBytes());
  // A second card of the same poster does not fetch it again.
  VideoCard again(video, {}, theme, images);
  EXPECT_TRUE(again.hasPoster());
  EXPECT_EQ(service.requestsTo(QStringLiteral("/poster.png")).size(), 1);
  EXPECT_TRUE(testing::repaintsWithoutScaling(card));

  const QRectF poster = card.posterRect();
  EXPECT_NEAR(poster.width() / poster.height(), 0.7, 0.01);
  QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(5, card.height() - 5));
  EXPECT_EQ(taps, 1);

  // A poster that cannot be decoded leaves the placeholder; the card still works.
  const Json broken = {{"vod_pic", service.url("/broken.png").toStdString()}};
  VideoCard placeholder(broken, [&] { ++taps; }, theme, images);
  placeholder.resize(placeholder.sizeHint());
  placeholder.show();
  ASSERT_TRUE(waitUntilTrue([&] { return !service.requestsTo("/broken.png").isEmpty(); }));
  QTest::qWait(50);
  EXPECT_FALSE(placeholder.hasPoster());
  QTest::mouseClick(&placeholder, Qt::LeftButton);
  EXPECT_EQ(taps, 2);
}

// A tile of a fixed size (the search results' grid) keeps the title and the
// year inside it at every text size: the poster gives way.
TEST(VideoCardTest, TitleAndYearFitAFixedTileAtEveryTextSize) {
  NetworkImageCache images;
  const Json video = {{"vod_name", "长街灯火"}, {"vod_year", "2021"}};
  for (const double scale : {1.0, 1.1, 1.2}) {
    ThemeController theme;
    Typography typography;
    typography.textScale = scale;
    theme.setTypography(typography);
    VideoCard card(video, {}, theme, images);
    card.resize(160, static_cast<int>(160 / 0.7));
    const AppThemeData& data = theme.theme();
    const int title = QFontMetrics(data.font(metrics::kCardTitleSize, 600)).height();
    const int year = QFontMetrics(data.font(metrics::kCardYearSize, 400)).height();
    const double textBottom = card.posterRect().bottom() + metrics::kCardTitleGap +
                              std::max(metrics::kCardTitleMinHeight, title) +
                              std::max(metrics::kCardYearMinHeight, year);
    EXPECT_LE(textBottom, card.height()) << "text scale " << scale;
  }
}

TEST(NetworkImageCacheTest, OnlyHttpAddressesAreFetchedAndClearEmptiesTheCache) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  service.setReply("GET", QStringLiteral("/a.png"),
                   FakeReply{200, {{"Content-Type", "image/png"}}, pngOf({4, 4}, Qt::blue)});
  NetworkImageCache images;
  testing::expectFailure<platform::InvalidArgumentError>(images.load("file:///etc/passwd", {}),
                                                         "图片地址无效");
  const QImage image = testing::expectValue(images.load(service.url("/a.png"), {}));
  EXPECT_EQ(image.size(), QSize(4, 4));
  EXPECT_GT(images.cachedBytes(), 0);
  images.clear();
  EXPECT_EQ(images.cachedBytes(), 0);
  testing::expectFailure<platform::Error>(images.load(service.url("/missing.png"), {}),
                                          "图片加载失败 HTTP 404");
}

TEST(LoadingGridTest, ColumnsFollowTheWidthWithTwelveTilesInAll) {
  struct Case {
    double width;
    int columns;
    double tileWidth;
  };
  const Case cases[] = {{450, 2, 201}, {1000, 5, 180.8}, {248, 1, 216}, {40, 1, 8}};
  for (const Case& c : cases) {
    const LoadingGrid::Layout layout = LoadingGrid::layoutFor(c.width);
    EXPECT_EQ(layout.columns, c.columns) << c.width;
    EXPECT_NEAR(layout.tileWidth, c.tileWidth, 1e-9) << c.width;
    EXPECT_NEAR(layout.tileHeight, c.tileWidth / 0.65, 1e-9) << c.width;
  }
  ThemeController theme;
  LoadingGrid grid(theme);
  grid.resize(1000, 600);
  grid.show();
  EXPECT_EQ(grid.tileCount(), 12);
  EXPECT_EQ(grid.currentLayout().columns, LoadingGrid::layoutFor(grid.viewport()->width()).columns);
  const double phase = grid.sweepPhase();
  EXPECT_TRUE(waitUntilTrue([&] { return grid.sweepPhase() != phase; }));  // the highlight moves
}

TEST(LoadingGridTest, TheSweepRunsOnlyWhileTheGridIsShown) {
  ThemeController theme;
  QStackedWidget pages;
  auto* grid = new LoadingGrid(theme, &pages);
  auto* content = new QWidget(&pages);
  pages.addWidget(grid);
  pages.addWidget(content);
  EXPECT_FALSE(grid->isSweeping());  // never shown yet
  pages.show();
  EXPECT_TRUE(grid->isSweeping());
  pages.setCurrentWidget(content);  // the page's content replaced it
  EXPECT_FALSE(grid->isSweeping());
  pages.setCurrentWidget(grid);  // a reload shows it again
  EXPECT_TRUE(grid->isSweeping());
  pages.hide();
  EXPECT_FALSE(grid->isSweeping());
}

}  // namespace
}  // namespace vorn
