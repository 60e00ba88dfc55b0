// Pictures far larger than the box a holder shows them in are held at that
// box: the holder asks for its box (a laid-out one once it has its size), and
// the image cache keeps only the decoded box.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>

#include "app/controllers/navigation_controller.h"
#include "app/features/browse/ranking_page_parts.h"
#include "app/features/detail/comments/comment_avatar.h"
#include "app/features/detail/recommendations/recommendation_card.h"
#include "app/features/home/ranking_section.h"
#include "app/qstring_printer.h"
#include "app/services/cache/large_png.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/theme_controller.h"
#include "support/fake_service.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

TEST(NetworkImageBoxesTest, LargePicturesAreHeldAtTheHoldersBoxOnly) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  service.setReply("GET", QStringLiteral("/large.png"),
                   testing::FakeReply{200, {{"Content-Type", "image/png"}}, testing::largePngBody()});
  const QString url = service.url("/large.png");
  ThemeController theme;
  NavigationController navigation;

  struct Case {
    const char* holder;
    QSize hostSize;
    // Builds the holder in `host`; returns the widget the box is measured in
    // and its box in logical pixels, once laid out.
    std::function<std::pair<QWidget*, std::function<QSizeF()>>(QWidget& host, NetworkImageCache&)>
        build;
  };
  const Case cases[] = {
      {"comment avatar", {200, 200},
       [&](QWidget& host, NetworkImageCache& images) {
         auto* avatar = new CommentAvatar(url, QStringLiteral("甲"), 18, &images, &host);
         return std::pair<QWidget*, std::function<QSizeF()>>(
             avatar, [avatar] { return QSizeF(avatar->size()); });
       }},
      {"recommendation card", {400, 400},
       [&](QWidget& host, NetworkImageCache& images) {
         Json video = Json::object();
         video["vod_name"] = "推荐";
         video["vod_pic"] = url.toStdString();
         auto* card = new RecommendationCard(video, 150, {}, theme, &images, &host);
         card->setGeometry(0, 0, 110, 190);
         return std::pair<QWidget*, std::function<QSizeF()>>(
             card, [card] { return QSizeF(card->width(), 150); });
       }},
      {"ranking row", {900, 200},
       [&](QWidget& host, NetworkImageCache& images) {
         RankingPage::Row row;
         row.rank = 4;
         row.title = QStringLiteral("榜单");
         row.image = url;
         auto* widget = new RankingRow(row, {}, theme, images, &host);
         widget->setGeometry(0, 0, 900, 200);
         return std::pair<QWidget*, std::function<QSizeF()>>(
             widget, [widget] { return widget->posterBoxSize(); });
       }},
      {"home ranking card", {1000, 420},
       [&](QWidget& host, NetworkImageCache& images) {
         RankingSection::Params params;
         params.title = QStringLiteral("本周热播趋势");
         Json entry = Json::object();
         entry["name"] = "榜单";
         entry["image"] = url.toStdString();
         params.items.push_back(entry);
         auto* section = new RankingSection(std::move(params), theme, images, &navigation, &host);
         section->resize(1000, 420);
         return std::pair<QWidget*, std::function<QSizeF()>>(section, [section] {
           const QWidget* card = section->findChild<QWidget*>(QStringLiteral("rankingCard"));
           // The poster fills the card's width; it is at most the card.
           return card ? QSizeF(card->size()) : QSizeF();
         });
       }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.holder);
    NetworkImageCache images;
    QWidget host;
    host.resize(test.hostSize);
    auto [holder, box] = test.build(host, images);
    host.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return images.cachedBytes() > 0; }, testing::kWaitLimitMs));
    const QSizeF logical = box();
    ASSERT_FALSE(logical.isEmpty());
    const QSize pixels = (logical * holder->devicePixelRatioF()).toSize();
    // The cache holds what the holder shows; 4 bytes a pixel at most.
    EXPECT_LE(images.pictureBytes(), qint64(pixels.width()) * pixels.height() * 4)
        << images.pictureBytes() << " for " << pixels.width() << "x" << pixels.height();
  }
}

}  // namespace
}  // namespace vorn
