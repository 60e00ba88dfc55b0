#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

#include "app/features/live/live_screen.h"
#include "app/features/live/live_screen_parts.h"
#include "app/features/live/live_test_support.h"
#include "platform/media/video_picture_choice.h"
#include "platform/media/video_view.h"

namespace vorn::testing {
namespace {

using namespace std::chrono_literals;

class LiveScreenTest : public LiveTest {
 protected:
  std::unique_ptr<LiveScreen> openPage(bool active) {
    auto page = std::make_unique<LiveScreen>(active, liveServices(), playerSide.environment, theme);
    page->resize(1200, 800);
    page->show();
    return page;
  }

  static QString labelText(const QWidget* page, const char* name) {
    auto* label = page->findChild<QLabel*>(QString::fromLatin1(name));
    return label != nullptr ? label->text() : QStringLiteral("<none>");
  }

  static LiveChannelTile* tile(const QWidget* page, int index) {
    return page->findChild<LiveChannelTile*>(QStringLiteral("liveChannelTile%1").arg(index));
  }

  static bool visible(const QWidget* page, const char* name) {
    auto* widget = page->findChild<QWidget*>(QString::fromLatin1(name));
    return widget != nullptr && widget->isVisible();
  }
};

TEST_F(LiveScreenTest, ShowsTheDemoCatalogueAndPlaysTheSelectedChannelWhileActive) {
  auto page = openPage(false);
  ASSERT_TRUE(waitFor([&] { return tile(page.get(), 0) != nullptr && page->logic().selectedChannel(); }));
  EXPECT_EQ(labelText(page.get(), "liveTitle"), QStringLiteral("电视直播"));
  EXPECT_EQ(labelText(page.get(), "liveCounts"), QStringLiteral("4 个频道分组 · 3 个频道"));
  EXPECT_EQ(tile(page.get(), 0)->text(), QStringLiteral("澜屿综合台"));
  EXPECT_TRUE(tile(page.get(), 0)->isHighlighted());
  EXPECT_TRUE(page->findChild<LiveGroupItem*>(QStringLiteral("liveGroup0"))->isSelected());
  // Inactive: no player, and the area stays black.
  EXPECT_EQ(page->player(), nullptr);
  EXPECT_TRUE(playerSide.players.empty());
  EXPECT_FALSE(visible(page.get(), "livePlayerHint"));

  page->setPageActive(true);
  ASSERT_NE(page->player(), nullptr);
  VideoPlayerWidget* player = page->player();
  EXPECT_TRUE(player->parameters().isLive);
  EXPECT_TRUE(player->parameters().autoPlay);
  EXPECT_EQ(player->parameters().sourceCode, QStringLiteral("lanyu-live"));
  EXPECT_TRUE(player->parameters().url.endsWith(QStringLiteral("/live/lanyu-1")));

  click(tile(page.get(), 2));
  ASSERT_TRUE(waitFor([&] { return tile(page.get(), 2)->isHighlighted(); }));
  EXPECT_EQ(page->player(), player);
  EXPECT_TRUE(player->parameters().url.endsWith(QStringLiteral("/live/seabreeze")));
  // "]" on the player: the next channel, wrapping to the first.
  player->parameters().onNextChannel();
  ASSERT_TRUE(waitFor([&] { return tile(page.get(), 0)->isHighlighted(); }));
  EXPECT_EQ(page->player(), player);

  // "我的收藏" without favourites: nothing listed, still playing.
  click(page->findChild<QWidget*>(QStringLiteral("liveFavoritesEntry")));
  EXPECT_TRUE(visible(page.get(), "liveChannelEmpty"));
  EXPECT_EQ(labelText(page.get(), "liveChannelCount"), QStringLiteral("0 个频道"));
  EXPECT_EQ(page->player(), player);

  QPointer<VideoPlayerWidget> leaving = player;
  page->setPageActive(false);
  EXPECT_EQ(page->player(), nullptr);
  ASSERT_TRUE(waitFor([&] { return leaving.isNull(); }));
  page->setPageActive(true);
  ASSERT_NE(page->player(), nullptr);
  EXPECT_NE(page->player(), leaving.data());
}

// Hiding the window (tray, boss key) pauses the channel and showing it resumes it; the page
// laid aside inside a shown window is the page switch's business, not a pause.
TEST_F(LiveScreenTest, AHiddenWindowPausesTheChannelAndItsReturnResumesIt) {
  QWidget window;
  window.resize(1200, 800);
  auto* page = new LiveScreen(true, liveServices(), playerSide.environment, theme, &window);
  page->resize(1200, 800);
  window.show();
  ASSERT_TRUE(waitFor([&] { return page->player() != nullptr && !playerSide.players.empty(); }));
  FakeMediaPlayer* engine = playerSide.players.back().get();
  ASSERT_TRUE(waitFor([&] { return engine->state().playing; }));

  window.hide();
  ASSERT_TRUE(waitFor([&] { return !engine->state().playing; }));
  window.show();
  ASSERT_TRUE(waitFor([&] { return engine->state().playing; }));

  page->hide();  // another page of the shown window
  QTest::qWait(20);
  EXPECT_TRUE(engine->state().playing);
  page->show();
}

// The channel's picture is drawn into images; a visit to the page leaves the rest of the
// window to choose for itself (a video view made elsewhere keeps the OpenGL path).
TEST_F(LiveScreenTest, OnlyTheLivePlayerDrawsItsPictureAsImages) {
  QWidget window;
  window.resize(1200, 800);
  auto* page = new LiveScreen(true, liveServices(), playerSide.environment, theme, &window);
  page->resize(1200, 800);
  window.show();
  ASSERT_TRUE(waitFor([&] { return page->player() != nullptr; }));
  EXPECT_NE(page->player()->videoView()->imagePicture(), nullptr);

  QPointer<VideoPlayerWidget> leaving = page->player();
  page->setPageActive(false);
  ASSERT_TRUE(waitFor([&] { return leaving.isNull(); }));
  EXPECT_FALSE(platform::drawsVideoPicturesAsImages(&window));
  auto* elsewhere = new platform::VideoView(&window);
  EXPECT_EQ(elsewhere->imagePicture(), nullptr);

  // A new visit draws into images again.
  page->setPageActive(true);
  ASSERT_TRUE(waitFor([&] { return page->player() != nullptr; }));
  EXPECT_NE(page->player()->videoView()->imagePicture(), nullptr);
}

TEST_F(LiveScreenTest, FailedFirstLoadShowsTheErrorWithRetry) {
  failLive(2, catalogOf(Json::array({group("G", Json::array({channel("a")}))})));
  auto page = openPage(true);
  EXPECT_TRUE(visible(page.get(), "liveLoading"));
  ASSERT_TRUE(waitFor([&] { return playerSide.clock->pendingTimers() == 1; }));
  playerSide.clock->advance(800ms);
  ASSERT_TRUE(waitFor([&] { return visible(page.get(), "liveError"); }));
  EXPECT_EQ(labelText(page.get(), "liveErrorText"), QStringLiteral("网络请求失败，请稍后重试（NET-001）"));
  click(page->findChild<QWidget*>(QStringLiteral("liveRetryButton")));
  ASSERT_TRUE(waitFor([&] { return visible(page.get(), "liveContent"); }));
  EXPECT_EQ(tile(page.get(), 0)->text(), QStringLiteral("频道a"));
}

// Addresses the player would open without asking the service, and an empty
// one, are selectable and remembered but never opened.
TEST_F(LiveScreenTest, UnsafeAndEmptyAddressesAreNeverOpened) {
  Json local = channel("f");
  local["originalUrl"] = "file:///etc/passwd";
  Json offline = channel("o");
  offline["originalUrl"] = "/etc/passwd";
  offline["sourceCode"] = "OFFLINE";
  Json empty = channel("e");
  empty["originalUrl"] = "";
  Json logo = channel("l");
  logo["logo"] = "http://127.0.0.1:9/l.png";
  failLive(0, catalogOf(Json::array({group("G", Json::array({local, offline, empty, channel("l"), logo}))})));
  auto page = openPage(true);
  ASSERT_TRUE(waitFor([&] { return page->logic().recentChannels().size() == 1; }));
  for (int index : {1, 2}) {
    click(tile(page.get(), index));
    ASSERT_TRUE(waitFor([&] { return tile(page.get(), index)->isHighlighted(); }));
    EXPECT_TRUE(visible(page.get(), "livePlayerHint"));
    EXPECT_EQ(page->player(), nullptr);
  }
  EXPECT_EQ(page->logic().recentChannels().size(), 3u);
  QTest::qWait(50);
  EXPECT_TRUE(playerSide.players.empty());
  EXPECT_TRUE(playerSide.parse.calls.empty());
  // Two channels differing only in "logo": one favourite, both tiles lit.
  click(tile(page.get(), 4));
  ASSERT_TRUE(waitFor([&] { return tile(page.get(), 3)->isHighlighted() && tile(page.get(), 4)->isHighlighted(); }));
  click(page->findChild<QWidget*>(QStringLiteral("liveFavoriteButton")));
  ASSERT_TRUE(waitFor([&] { return page->logic().favoriteChannels().size() == 1; }));
  click(tile(page.get(), 3));
  EXPECT_TRUE(page->findChild<LiveStarButton*>(QStringLiteral("liveFavoriteButton"))->isFavorite());
}

// The demo catalogue grown toward a real service's: a group holds dozens of
// channels, so the channel panel scrolls as it does in use.
class LiveAtScaleTest : public LiveScreenTest {
 protected:
  int catalogueCopies() const override { return kScaledCopies; }

  static QScrollBar* channelBar(const QWidget* page) {
    return page->findChild<QScrollArea*>(QStringLiteral("liveChannelScroll"))->verticalScrollBar();
  }

  static LiveChannelGrid* grid(const LiveScreen& page) { return page.channelGrid(); }

  // The panel's scroll bar dragged to the end of the first group, past
  // rows never built.
  static void scrollToTheFirstGroupsEnd(LiveScreen& page) {
    click(page.findChild<QWidget*>(QStringLiteral("liveGroup0")));
    ASSERT_TRUE(waitFor([&] { return grid(page)->count() >= 30 && channelBar(&page)->maximum() > 0; }));
    QScrollBar* bar = channelBar(&page);
    bar->setValue(bar->maximum());
    ASSERT_NE(grid(page)->tile(grid(page)->count() - 1), nullptr);
  }

  // The panel lists the logic's channels from the top, every tile built from them.
  static void expectTheNewList(const LiveScreen& page) {
    const Json& channels = page.logic().channels();
    EXPECT_EQ(grid(page)->count(), static_cast<int>(channels.size()));
    EXPECT_EQ(channelBar(&page)->value(), 0);
    for (const auto& [index, tile] : grid(page)->tiles()) {
      ASSERT_LT(index, static_cast<int>(channels.size()));
      EXPECT_EQ(tile->text(), live_channels::channelName(channels[static_cast<size_t>(index)], index));
    }
  }
};

TEST_F(LiveAtScaleTest, EveryWayTheChannelListChangesAfterScrollingALongGroup) {
  auto page = openPage(false);
  ASSERT_TRUE(waitFor([&] { return page->logic().selectedChannel().has_value(); }));
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"recent channels", [&] { click(page->findChild<QWidget*>(QStringLiteral("liveRecentEntry"))); }},
      {"favourites, none kept",
       [&] { click(page->findChild<QWidget*>(QStringLiteral("liveFavoritesEntry"))); }},
      {"a shorter group", [&] { click(page->findChild<QWidget*>(QStringLiteral("liveGroup2"))); }},
      {"refresh to a small catalogue",
       [&] {
         answer(QString::fromLatin1(kLivePath),
                catalogOf(Json::array({group("一", Json::array({channel("a"), channel("b")}))})));
         const qsizetype before = requestsTo(QString::fromLatin1(kLivePath)).size();
         click(page->findChild<QWidget*>(QStringLiteral("liveRefreshButton")));
         ASSERT_TRUE(waitFor([&] {
           return requestsTo(QString::fromLatin1(kLivePath)).size() > before &&
                  page->logic().groups().size() == 1;
         }));
         router->clearOverride("GET", QString::fromLatin1(kLivePath));
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    if (page->logic().groups().size() < 4) {
      click(page->findChild<QWidget*>(QStringLiteral("liveRefreshButton")));
      ASSERT_TRUE(waitFor([&] { return page->logic().groups().size() == 4; }));
    }
    scrollToTheFirstGroupsEnd(*page);
    change.make();
    QCoreApplication::processEvents();
    expectTheNewList(*page);
  }
}

}  // namespace
}  // namespace vorn::testing
