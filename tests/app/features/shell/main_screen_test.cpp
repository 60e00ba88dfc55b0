// The main screen: its start-up and readiness, the page cache and navigation,
// the search history, the opening of videos and the account area.
#include "app/features/shell/main_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/controllers/navigation_controller.h"
#include "app/qstring_printer.h"
#include "app/features/live/live_screen.h"
#include "app/features/shell/page_placeholder.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/features/shell/main_sidebar.h"
#include "app/features/search/search_results_view.h"
#include "app/ui/modal_overlay.h"
#include "app/features/shell/opening_overlay.h"
#include "app/ui/snack_bar.h"
#include "platform/async/completion.h"
#include "platform/core/json.h"
#include "support/key_exchange_peer.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

class MainScreenTest : public testing::ShellWindowsFixture {
 protected:
  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }

  // A second screen in the window, with its own inputs, for the start-up cases.
  MainScreen* ownScreen(int main, MainScreenSettings settings,
                        std::function<QCoro::Task<void>(ThemeMode)> onTheme = {}) {
    readyAfterMs = -1;
    clock.start();
    MainScreen::Inputs inputs{QStringLiteral("澜屿视频"), [this] { readyAfterMs = clock.elapsed(); },
                              std::move(onTheme), [] {}};
    auto* screen =
        new MainScreen(std::move(inputs), *contextOf(main), rootOf(main)->theme(), settings, rootOf(main));
    screen->resize(1200, 800);
    screen->show();
    return screen;
  }

  static QWidget* clickable(QWidget* parent, const QString& name) {
    return parent->findChild<QWidget*>(name);
  }
  static void click(QWidget* parent, const QString& name) {
    auto* button = parent->findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
  }
  static QString badgeOf(MainScreen* screen) {
    return screen->findChild<SidebarNavItem*>(QStringLiteral("navItem9"))->badgeText();
  }

  QElapsedTimer clock;
  qint64 readyAfterMs = -1;
};

TEST_F(MainScreenTest, ReadyWaitsForTheCoverAndAtMostForTheHomePagesFirstLoad) {
  struct Case {
    const char* name;
    int firstLoadMs;  // -1: never reports
    qint64 earliestMs, latestMs;
  };
  // Scaled: a cover of 600 ms, a home wait of 1500 ms.
  const Case cases[] = {{"first load at 100 ms", 100, 600, 1400},
                        {"no first load", -1, 1500, 4000}};
  testing::KeyExchangePeer keyExchange(service);  // the keys step ends at once
  const int main = openMainWindow();
  for (const Case& test : cases) {
    MainScreenSettings settings = quickMainScreenSettings();
    settings.limits.hotKeywords = 100ms;
    settings.limits.minimumCover = 600ms;
    settings.limits.homeFirstLoad = 1500ms;
    settings.createPage = [&](const PageInputs& inputs, QWidget* parent) -> QWidget* {
      if (inputs.index != MainScreen::kHomeIndex) return nullptr;
      auto* home = new QWidget(parent);
      if (test.firstLoadMs >= 0) QTimer::singleShot(test.firstLoadMs, home, inputs.onInitialLoadComplete);
      return home;
    };
    MainScreen* screen = ownScreen(main, settings);
    EXPECT_TRUE(screen->isCoverShown()) << test.name;
    EXPECT_FALSE(clickable(screen, QStringLiteral("startupCover"))->isHidden()) << test.name;
    ASSERT_TRUE(waitUntil([&] { return readyAfterMs >= 0; }, 6000)) << test.name;
    EXPECT_GE(readyAfterMs, test.earliestMs) << test.name;
    EXPECT_LT(readyAfterMs, test.latestMs) << test.name;
    EXPECT_FALSE(screen->isCoverShown());
    EXPECT_TRUE(screen->isStartupReady());
    EXPECT_TRUE(clickable(screen, QStringLiteral("startupCover"))->isHidden());
    delete screen;
  }
}

TEST_F(MainScreenTest, ARemovedScreenNeverReportsReady) {
  const int main = openMainWindow();
  MainScreenSettings settings = quickMainScreenSettings();
  settings.limits.minimumCover = 300ms;
  settings.limits.homeFirstLoad = 800ms;
  settings.createPage = [](const PageInputs& inputs, QWidget* parent) -> QWidget* {
    return inputs.index == MainScreen::kHomeIndex ? new QWidget(parent) : nullptr;  // never loads
  };
  MainScreen* screen = ownScreen(main, settings);
  QTest::qWait(50);
  delete screen;
  QTest::qWait(1200);
  EXPECT_EQ(readyAfterMs, -1);
}

TEST_F(MainScreenTest, AFailingSessionInitGoesOnAsAGuestToReady) {
  const int main = openMainWindow();
  AppContext* context = contextOf(main);
  // A nickname of the wrong kind makes the session's reload fail.
  ASSERT_TRUE(testing::waitForOutcome(context->preferences().set("auth_nickname", Json(5))).value);
  MainScreen* screen = ownScreen(main, quickMainScreenSettings());
  ASSERT_TRUE(waitUntil([&] { return readyAfterMs >= 0; }));
  EXPECT_FALSE(screen->isSignedIn());
  EXPECT_NE(clickable(screen, QStringLiteral("userAreaLogin")), nullptr);
  EXPECT_FALSE(testing::linesWithMessage(logLines(main), QStringLiteral("主界面会话初始化失败")).isEmpty());
}

TEST_F(MainScreenTest, PagesAreBuiltOnFirstSelectionAndKeptButHistoryComesFresh) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_NE(screen, nullptr);
  // At start only the home page and the live page exist.
  for (int index = 0; index < MainScreen::kPageCount; ++index) {
    EXPECT_EQ(screen->page(index) != nullptr, index == 0 || index == 4) << index;
  }
  EXPECT_EQ(screen->pageKey(0), QStringLiteral("home"));
  EXPECT_EQ(screen->pageKey(4), QStringLiteral("live"));
  auto* live = qobject_cast<LiveScreen*>(screen->page(4));
  ASSERT_NE(live, nullptr);
  EXPECT_FALSE(live->isActive());

  click(screen, QStringLiteral("navItem2"));
  QWidget* ranking = screen->page(2);
  ASSERT_NE(ranking, nullptr);
  click(screen, QStringLiteral("navItem4"));
  EXPECT_TRUE(live->isActive());
  EXPECT_EQ(screen->page(4), live);
  click(screen, QStringLiteral("navItem2"));
  EXPECT_EQ(screen->page(2), ranking);  // state and all
  EXPECT_FALSE(live->isActive());
  EXPECT_EQ(screen->page(4), live);

  click(screen, QStringLiteral("navItem6"));
  const QPointer<QWidget> firstHistory = screen->page(6);
  EXPECT_EQ(screen->pageKey(6), QStringLiteral("history_1"));
  click(screen, QStringLiteral("navItem6"));
  EXPECT_NE(screen->page(6), firstHistory.data());
  EXPECT_EQ(screen->pageKey(6), QStringLiteral("history_2"));
}

TEST_F(MainScreenTest, ASwitchFromElsewhereSelectsThePageAndClearsTheSearch) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  NavigationController& navigation = contextOf(main)->navigation();
  screen->onSearch(QStringLiteral("  琅琊榜 "));
  ASSERT_TRUE(screen->searchQuery());
  EXPECT_EQ(*screen->searchQuery(), QStringLiteral("琅琊榜"));
  ASSERT_NE(screen->searchResults(), nullptr);
  ASSERT_NE(qobject_cast<SearchResultsView*>(screen->searchResults()), nullptr);
  EXPECT_EQ(qobject_cast<SearchResultsView*>(screen->searchResults())->query(),
            QStringLiteral("琅琊榜"));
  EXPECT_EQ(screen->searchResults()->property("searchKey").toString(),
            QStringLiteral("search_琅琊榜"));

  navigation.switchTo();  // the home page's ranking strip
  EXPECT_EQ(screen->selectedIndex(), 2);
  EXPECT_TRUE(screen->findChild<SidebarNavItem*>(QStringLiteral("navItem2"))->isSelected());
  EXPECT_FALSE(screen->searchQuery());
  EXPECT_EQ(screen->searchResults(), nullptr);

  // Favourites come fresh when the controller switches to them.
  click(screen, QStringLiteral("navItem5"));
  const QPointer<QWidget> favorites = screen->page(5);
  click(screen, QStringLiteral("navItem0"));
  navigation.syncIndex(5);
  EXPECT_EQ(screen->selectedIndex(), 5);
  EXPECT_NE(screen->page(5), favorites.data());
  EXPECT_EQ(screen->pageKey(5), QStringLiteral("favorites_1"));
}

TEST_F(MainScreenTest, WhileResultsShowTheSidebarMarksThePageLeftWhichEndsTheSearch) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  const auto selected = [&] {
    QStringList names;
    for (auto* item : screen->findChildren<SidebarNavItem*>()) {
      if (item->isSelected()) names << item->objectName();
    }
    return names;
  };
  click(screen, QStringLiteral("navItem2"));
  screen->onSearch(QStringLiteral("琅琊榜"));
  ASSERT_NE(screen->searchResults(), nullptr);
  EXPECT_EQ(selected(), QStringList{QStringLiteral("navItem2")});
  // The marked item takes the user back to the page it names.
  click(screen, QStringLiteral("navItem2"));
  EXPECT_FALSE(screen->searchQuery());
  EXPECT_EQ(screen->searchResults(), nullptr);
  EXPECT_EQ(selected(), QStringList{QStringLiteral("navItem2")});
}

// Each new query's results fade in over 200 ms, and then draw without the
// fade's off-screen copy.
TEST_F(MainScreenTest, SearchResultsFadeIn) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  for (const QString& query : {QStringLiteral("琅琊榜"), QStringLiteral("长安")}) {
    SCOPED_TRACE(query.toStdString());
    screen->onSearch(query);
    QWidget* results = screen->searchResults();
    ASSERT_NE(results, nullptr);
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(results->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    EXPECT_LT(fade->opacity(), 1.0);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return results->graphicsEffect() == nullptr; }));
    EXPECT_GE(clock.elapsed(), 150);
  }
}

TEST_F(MainScreenTest, SearchHistoryKeepsTenNewestFirstOnceEach) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  screen->onSearch(QStringLiteral("   "));
  EXPECT_FALSE(screen->searchQuery());
  for (int i = 1; i <= 11; ++i) screen->onSearch(QStringLiteral("q%1").arg(i));
  screen->onSearch(QStringLiteral("q11"));
  QStringList expected;
  for (int i = 11; i >= 2; --i) expected << QStringLiteral("q%1").arg(i);
  ASSERT_TRUE(waitUntil([&] { return screen->searchHistory() == expected; }))
      << screen->searchHistory().join(',').toStdString();
  const auto stored = [&] {
    const auto view = testing::waitForOutcome(SharedPreferences::getInstance(contextOf(main)->preferences()));
    return view.value->getStringList(MainScreen::kSearchHistoryKey).value_or(QStringList());
  };
  EXPECT_TRUE(waitUntil([&] { return stored() == expected; }));
  testing::waitForOutcome(screen->clearSearchHistory());
  EXPECT_TRUE(screen->searchHistory().isEmpty());
  EXPECT_TRUE(stored().isEmpty());
}

TEST_F(MainScreenTest, PreloadedFavouritesFollowTheAccountSignedIn) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  AppContext* context = contextOf(main);
  AuthService& auth = context->auth();
  // Each account's own stored favourites.
  const auto signInWithFavourite = [&](const QString& token, const char* videoId) {
    ASSERT_EQ(testing::outcomeOf(auth.saveTokens(token, token + QStringLiteral("-r"))), "ok");
    Json entry = Json::object();
    entry["videoId"] = videoId;
    const Json list = Json::array({entry});
    const std::string key = auth.currentSession().key(QStringLiteral("cloud_favorites")).toStdString();
    ASSERT_EQ(testing::outcomeOf(context->preferences().set(key, Json(list.dump()))), "ok");
  };
  const auto preloaded = [&] {
    const Json& list = screen->preloadedFavorites();
    return list.size() == 1 ? list[0].value("videoId", std::string()) : std::to_string(list.size());
  };
  signInWithFavourite(QStringLiteral("access-a"), "a1");
  signInWithFavourite(QStringLiteral("access-b"), "b1");

  ASSERT_EQ(testing::outcomeOf(auth.saveTokens(QStringLiteral("access-a"), QStringLiteral("r"))), "ok");
  EXPECT_TRUE(waitUntil([&] { return preloaded() == "a1"; })) << preloaded();
  // A change of account drops the previous account's at once, then reads its own.
  std::vector<std::string> atTheChange;
  const QMetaObject::Connection watching =
      QObject::connect(&auth, &AuthService::authStateVersionChanged, screen,
                       [&] { atTheChange.push_back(preloaded()); });
  const std::string switched =
      testing::outcomeOf(auth.saveTokens(QStringLiteral("access-b"), QStringLiteral("r")));
  QObject::disconnect(watching);
  ASSERT_EQ(switched, "ok");
  // Read again at once (the store is in memory), never the previous account's.
  ASSERT_EQ(atTheChange.size(), 1u);
  EXPECT_NE(atTheChange[0], "a1");
  EXPECT_TRUE(waitUntil([&] { return preloaded() == "b1"; })) << preloaded();
  // Signing out leaves a guest without favourites.
  ASSERT_EQ(testing::outcomeOf(auth.clearSessionIfCurrent(auth.currentSession())), "ok");
  EXPECT_TRUE(waitUntil([&] { return preloaded() == "0"; })) << preloaded();
}

TEST_F(MainScreenTest, TheMessagesBadge) {
  EXPECT_EQ(MainScreen::unreadBadgeText(false, 5), QString());
  EXPECT_EQ(MainScreen::unreadBadgeText(true, 0), QString());
  EXPECT_EQ(MainScreen::unreadBadgeText(true, 5), QStringLiteral("5"));
  EXPECT_EQ(MainScreen::unreadBadgeText(true, 99), QStringLiteral("99"));
  EXPECT_EQ(MainScreen::unreadBadgeText(true, 100), QStringLiteral("99+"));
  const int main = openMainWindow();
  EXPECT_EQ(badgeOf(mainScreenOf(main)), QString());  // a guest
}

TEST_F(MainScreenTest, ASecondOpenWhileOneRunsIsDropped) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  screen->onSearch(QStringLiteral("x"));
  auto first = screen->navigateToDetail(Json::parse(R"({"vod_id":"1","vod_name":" "})"));
  EXPECT_TRUE(screen->isOpeningPlayer());
  EXPECT_FALSE(screen->searchQuery());
  auto* overlay = screen->findChild<OpeningOverlay*>(QStringLiteral("openingOverlay"));
  EXPECT_FALSE(overlay->isHidden());
  EXPECT_EQ(overlay->text(), QStringLiteral("正在打开 影片"));
  auto second = screen->navigateToDetail(Json::parse(R"({"vod_id":"2","title":"另一部"})"));
  EXPECT_TRUE(second.isReady());  // dropped at once
  EXPECT_EQ(overlay->text(), QStringLiteral("正在打开 影片"));
  ASSERT_TRUE(waitUntil([&] { return !screen->isOpeningPlayer(); }, 20000));
  EXPECT_TRUE(overlay->isHidden());
}

}  // namespace
}  // namespace vorn
