// The main screen: its start-up and readiness, the page cache and navigation,
// the search history, the opening of videos and the account area.
#include "app/features/shell/main_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/controllers/navigation_controller.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/theme/app_theme.h"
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
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// Whether `shown` draws `picture` scaled to cover it and centred at `at`: its
// colour is within a few steps of the picture's colours around the place that
// such a scale puts there (a stretched or tiled picture puts another part there).
bool showsStartupPictureAtCoverScale(const QImage& shown, const QImage& picture, QPoint at) {
  const double scale = std::max(double(shown.width()) / picture.width(),
                                double(shown.height()) / picture.height());
  const int sourceX = int((at.x() + 0.5 - shown.width() / 2.0) / scale + picture.width() / 2.0);
  const int sourceY = int((at.y() + 0.5 - shown.height() / 2.0) / scale + picture.height() / 2.0);
  int low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const QColor near = picture.pixelColor(std::clamp(sourceX + dx, 0, picture.width() - 1),
                                             std::clamp(sourceY + dy, 0, picture.height() - 1));
      const int channels[3] = {near.red(), near.green(), near.blue()};
      for (int c = 0; c < 3; ++c) {
        low[c] = std::min(low[c], channels[c]);
        high[c] = std::max(high[c], channels[c]);
      }
    }
  }
  const QColor colour = shown.pixelColor(at);
  const int channels[3] = {colour.red(), colour.green(), colour.blue()};
  for (int c = 0; c < 3; ++c) {
    if (channels[c] < low[c] - 6 || channels[c] > high[c] + 6) return false;
  }
  return true;
}

// The places of a grid over the cover above its text and bar where it does not
// show the picture at cover scale.
QStringList placesOffTheStartupPicture(const QImage& shown, const QImage& picture) {
  QStringList off;
  for (int y = 4; y < shown.height() - 120; y += 23) {
    for (int x = 4; x < shown.width(); x += 29) {
      if (!showsStartupPictureAtCoverScale(shown, picture, QPoint(x, y))) {
        off << QStringLiteral("%1,%2").arg(x).arg(y);
      }
    }
  }
  return off;
}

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
    std::chrono::milliseconds homeWait;
    qint64 earliestMs, latestMs;
  };
  // Scaled: a cover of 600 ms. With a first load the home wait is far longer
  // than a busy machine can delay the cover's end, so a ready before it came
  // from the first load; without one, ready comes once the wait set here is
  // over, long before the screen's built-in wait would end.
  const qint64 builtInHomeWaitMs = MainScreenLimits{}.homeFirstLoad.count();
  const Case cases[] = {{"first load at 100 ms", 100, 20000ms, 600, 20000},
                        {"no first load", -1, 1500ms, 1500, builtInHomeWaitMs / 2}};
  testing::KeyExchangePeer keyExchange(service);  // the keys step ends at once
  const int main = openMainWindow();
  for (const Case& test : cases) {
    MainScreenSettings settings = quickMainScreenSettings();
    settings.limits.hotKeywords = 100ms;
    settings.limits.minimumCover = 600ms;
    settings.limits.homeFirstLoad = test.homeWait;
    settings.createPage = [&](const PageInputs& inputs, QWidget* parent) -> QWidget* {
      if (inputs.index != MainScreen::kHomeIndex) return nullptr;
      auto* home = new QWidget(parent);
      if (test.firstLoadMs >= 0) QTimer::singleShot(test.firstLoadMs, home, inputs.onInitialLoadComplete);
      return home;
    };
    MainScreen* screen = ownScreen(main, settings);
    EXPECT_TRUE(screen->isCoverShown()) << test.name;
    EXPECT_FALSE(clickable(screen, QStringLiteral("startupCover"))->isHidden()) << test.name;
    ASSERT_TRUE(waitUntil([&] { return readyAfterMs >= 0; }, testing::kWaitLimitMs)) << test.name;
    EXPECT_GE(readyAfterMs, test.earliestMs) << test.name;
    EXPECT_LT(readyAfterMs, test.latestMs) << test.name;
    EXPECT_FALSE(screen->isCoverShown());
    EXPECT_TRUE(screen->isStartupReady());
    EXPECT_TRUE(clickable(screen, QStringLiteral("startupCover"))->isHidden());
    delete screen;
  }
}

// The cover at the largest text size in bold: the built-in picture scaled to
// cover the screen whatever its proportions, the text in white 24 from the
// sides, and 12 under it the endless bar, 28 from the bottom, in the accent on
// a translucent white track.
TEST_F(MainScreenTest, TheCoverShowsTheStartUpPictureAtCoverScaleWithTheTextAndBarAtItsFoot) {
  const int main = openMainWindow();
  testing::expectValue(contextOf(main)->fontScale().saveSettings(
      DesktopFontScale::extraLarge, DesktopFontFamily::dongFang, DesktopFontWeight::bold));
  MainScreenSettings settings = quickMainScreenSettings();
  settings.limits.minimumCover = 60s;
  settings.createPage = [](const PageInputs& inputs, QWidget* parent) -> QWidget* {
    return inputs.index == MainScreen::kHomeIndex ? new QWidget(parent) : nullptr;
  };
  MainScreen* screen = ownScreen(main, settings);
  const QImage picture = QImage(QStringLiteral(":/assets/images/pc_build_splash.png"))
                             .convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(picture.isNull());
  auto* cover = screen->findChild<QWidget*>(QStringLiteral("startupCover"));
  auto* text = screen->findChild<QLabel*>(QStringLiteral("startupCoverText"));
  auto* bar = screen->findChild<QProgressBar*>(QStringLiteral("startupCoverProgress"));
  ASSERT_TRUE(cover && text && bar);
  for (const QSize size : {QSize(1200, 800), QSize(1600, 600), QSize(1024, 680)}) {
    const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
    screen->resize(size);
    QStringList off;
    EXPECT_TRUE(waitUntil([&] {
      off = placesOffTheStartupPicture(screen->grab().toImage(), picture);
      return off.isEmpty();
    }, testing::kWaitLimitMs)) << where << ": " << off.size() << " places off, first " << off.value(0).toStdString();
    ASSERT_TRUE(screen->isCoverShown());
    EXPECT_EQ(cover->geometry(), screen->rect()) << where;

    EXPECT_EQ(text->text(), QStringLiteral("正在同步观看记录"));
    EXPECT_EQ(text->font().pixelSize(), 17) << where;  // 14 at the text size 1.2
    text->ensurePolished();
    EXPECT_EQ(text->palette().color(QPalette::WindowText), QColor(Qt::white)) << where;
    EXPECT_TRUE(text->alignment() & Qt::AlignHCenter);
    const QRect textPlace(text->mapTo(cover, QPoint()), text->size());
    EXPECT_EQ(textPlace.left(), 24) << where;
    EXPECT_EQ(textPlace.right(), size.width() - 1 - 24) << where;
    EXPECT_GE(text->height(), text->sizeHint().height()) << where;
    const QRect barPlace(bar->mapTo(cover, QPoint()), bar->size());
    EXPECT_EQ(barPlace.size(), QSize(180, 3)) << where;
    EXPECT_EQ(barPlace.center().x(), size.width() / 2 - 1) << where;
    EXPECT_EQ(barPlace.bottom(), size.height() - 1 - 28) << where;
    EXPECT_EQ(barPlace.top() - textPlace.bottom() - 1, 12) << where;
    EXPECT_EQ(bar->maximum(), 0);  // endless
  }
  // The bar's colours as drawn over the picture: the accent, and the rest of
  // the track lighter than the picture under it yet far from white.
  const QImage shown = screen->grab().toImage();
  const QRect barPlace(bar->mapTo(screen, QPoint()), bar->size());
  const QColor accent = QColor::fromRgba(AppTheme::kAccent);
  int accentPixels = 0, trackPixels = 0;
  for (int x = barPlace.left(); x <= barPlace.right(); ++x) {
    const QColor colour = shown.pixelColor(x, barPlace.center().y());
    if (std::abs(colour.red() - accent.red()) + std::abs(colour.green() - accent.green()) +
            std::abs(colour.blue() - accent.blue()) < 12) {
      ++accentPixels;
      continue;
    }
    const QColor under = shown.pixelColor(x, barPlace.top() - 6);
    EXPECT_GT(colour.green(), under.green() + 30) << x;
    EXPECT_LT(colour.green(), 160) << x;
    ++trackPixels;
  }
  EXPECT_GT(accentPixels, 0);
  EXPECT_GT(trackPixels, 0);
  delete screen;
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
  ASSERT_TRUE(waitUntil([&] { return !screen->isOpeningPlayer(); }, testing::kWaitLimitMs));
  EXPECT_TRUE(overlay->isHidden());
}

}  // namespace
}  // namespace vorn
