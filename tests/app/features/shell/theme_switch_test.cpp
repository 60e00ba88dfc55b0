// A theme switch reaches every widget of the main window: after the pages
// were built in one theme and the window switched to the other, no widget's
// own style sheet or palette still names a colour only the old theme uses.
// Likewise a change of the font settings reaches every text of the pages.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include "app/console_capture.h"
#include "app/features/messages/notification_detail_screen.h"
#include "app/features/messages/notification_screen.h"
#include "app/features/messages/notification_tab_list.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/theme_colour_walk.h"
#include "app/features/shell/window_exit_coordinator.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::waitUntil;

class ThemeSwitchTest : public testing::CatalogueShellFixture {
 protected:
  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }

  // Signs in as the demo account, whose history and favourites the pages then show.
  void signIn(int main, MainScreen* screen) {
    const auto tokens = catalogue->accounts().issueTokens(catalogue->accounts().accountByName("demo")->id);
    AuthService& auth = contextOf(main)->auth();
    testing::expectValue(auth.saveTokens(tokens.accessToken, tokens.refreshToken));
    testing::expectValue(screen->loadUserState());
    HistoryEntryFields entry;
    entry.videoId = QStringLiteral("v42");
    entry.title = QStringLiteral("长安三万里");
    entry.episodeTitle = QStringLiteral("正片");
    entry.sourceCode = QStringLiteral("demo");
    entry.positionMs = 3'725'000;
    entry.durationMs = 7'450'000;
    testing::expectValue(contextOf(main)->playbackMemory().addToHistory(entry, auth.currentSession()));
    waitUntil([&] { return screen->isSignedIn(); }, 3000);
  }

  // Shows every sidebar page in turn, each given a moment to load its rows.
  void visitEveryPage(MainScreen* screen) {
    for (int index = 0; index <= MainScreen::kMessagesIndex; ++index) {
      auto* item = screen->findChild<QAbstractButton*>(QStringLiteral("navItem%1").arg(index));
      if (item) item->click();
      else screen->selectNavItem(index);
      QTest::qWait(50);
    }
    screen->selectNavItem(MainScreen::kHomeIndex);
  }

  // The colours of `widgets` that only `old` uses, none found when the theme follows.
  static QStringList staleColoursAfterSwitch(ZelkDesktopApp* root, ThemeMode old, ThemeMode now) {
    const Typography& typography = root->theme().typography();
    return testing::widgetsNamingColours(
        root->window(), testing::coloursOnlyIn(AppTheme::themeFor(old, typography),
                                               AppTheme::themeFor(now, typography)));
  }

  // The colour of the most opaque pixel of a button's icon: what the user sees of the glyph.
  static QColor iconInk(const QAbstractButton* button) {
    return pixmapInk(button->icon().pixmap(button->iconSize()));
  }
  static QColor pixmapInk(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    QColor ink;
    int alpha = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        if (pixel.alpha() > alpha) {
          alpha = pixel.alpha();
          ink = pixel;
        }
      }
    }
    ink.setAlpha(255);
    return ink;
  }
};

TEST_F(ThemeSwitchTest, EveryWidgetLeavesTheOldThemesColoursBehind) {
  struct Case {
    ThemeMode builtIn, switchedTo;
  };
  for (const Case test : {Case{ThemeMode::dark, ThemeMode::light}, Case{ThemeMode::light, ThemeMode::dark}}) {
    const QString name = themeModeText(test.builtIn) + QStringLiteral(" → ") + themeModeText(test.switchedTo);
    const int main = openMainWindow();
    ZelkDesktopApp* root = rootOf(main);
    MainScreen* screen = mainScreenOf(main);
    ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); })) << name.toStdString();
    testing::expectValue(root->setThemeMode(test.builtIn));
    signIn(main, screen);
    visitEveryPage(screen);
    // The pages were shown with their content: the walk below reaches their rows.
    for (const char* shown : {"homeModuleTitle", "rankingTitle", "historyEntry", "scheduleTab0",
                              "notificationCard0", "discoverScreen", "liveScreen", "profileScreen",
                              "favoritesScreen"}) {
      EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); }, 5000))
          << name.toStdString() << ": " << shown;
    }

    // Switched from the settings dialog, which stays open over the page.
    screen->findChild<QAbstractButton*>(QStringLiteral("settingsTile"))->click();
    QAbstractButton* appearance = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      appearance = screen->findChild<QAbstractButton*>(QStringLiteral("settingsItemAppearance"));
      return appearance && appearance->isVisible();
    }, 3000)) << name.toStdString();
    appearance->click();
    EXPECT_TRUE(waitUntil([&] { return root->window()->findChild<QWidget*>(QStringLiteral("themeSettingsContent")); }, 3000))
        << name.toStdString();
    // And the search results under it.
    screen->onSearch(QStringLiteral("烽火"));
    EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("searchResultsTitle")); }, 3000))
        << name.toStdString();
    testing::expectValue(root->setThemeMode(test.switchedTo));
    QTest::qWait(50);
    const Typography& typography = root->theme().typography();
    const testing::ThemeColourSet stale =
        testing::coloursOnlyIn(AppTheme::themeFor(test.builtIn, typography),
                               AppTheme::themeFor(test.switchedTo, typography));
    const QStringList found = testing::widgetsNamingColours(root->window(), stale);
    EXPECT_TRUE(found.isEmpty()) << name.toStdString() << ", " << found.size() << " widgets:\n"
                                 << found.join(QLatin1Char('\n')).toStdString();
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A message opened in one theme follows a switch to the other and back: its
// boxes, texts and the back arrow take the new theme's colours.
TEST_F(ThemeSwitchTest, AnOpenMessageDetailFollowsASwitchBothWays) {
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  testing::expectValue(root->setThemeMode(ThemeMode::dark));
  signIn(main, screen);
  screen->selectNavItem(MainScreen::kMessagesIndex);
  auto* messages = screen->findChild<NotificationScreen*>();
  ASSERT_NE(messages, nullptr);
  struct Opened {
    int tab;
    const char* kind;
  };
  // A comment reply with its buttons, a feedback reply with its thread, a plain notice.
  for (const Opened opened : {Opened{0, "comment"}, Opened{1, "feedback"}, Opened{2, "system"}}) {
    auto* tabs = messages->findChild<QTabBar*>(QStringLiteral("notificationTabs"));
    ASSERT_TRUE(waitUntil([&] {
      tabs = messages->findChild<QTabBar*>(QStringLiteral("notificationTabs"));
      return tabs != nullptr;
    }, 3000));
    tabs->setCurrentIndex(opened.tab);
    QAbstractButton* card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      card = messages->list(opened.tab)->findChild<QAbstractButton*>(QStringLiteral("notificationCard0"));
      return card != nullptr;
    }, 5000)) << opened.kind;
    card->click();
    ASSERT_TRUE(waitUntil([&] { return messages->detail() != nullptr; }, 3000)) << opened.kind;
    NotificationDetailScreen* detail = messages->detail();
    QTest::qWait(300);
    ThemeMode from = ThemeMode::dark;
    for (const ThemeMode to : {ThemeMode::light, ThemeMode::dark}) {
      const std::string step = std::string(opened.kind) + ", " + themeModeText(from).toStdString() +
                               " → " + themeModeText(to).toStdString();
      testing::expectValue(root->setThemeMode(to));
      QTest::qWait(50);
      const QStringList found = staleColoursAfterSwitch(root, from, to);
      EXPECT_TRUE(found.isEmpty()) << step << ", " << found.size() << " widgets:\n"
                                   << found.join(QLatin1Char('\n')).toStdString();
      auto* back = detail->findChild<QAbstractButton*>(QStringLiteral("notificationDetailBack"));
      ASSERT_NE(back, nullptr);
      EXPECT_EQ(iconInk(back).rgb(), root->theme().theme().colors.textPrimary.rgb()) << step;
      // The dark box colour is one the light theme uses elsewhere: the walk cannot tell it.
      auto* box = detail->findChild<QFrame*>(opened.tab == 1 ? QStringLiteral("notificationFeedbackSummary")
                                                            : QStringLiteral("notificationDetailContentBox"));
      ASSERT_NE(box, nullptr) << step;
      EXPECT_TRUE(box->styleSheet().contains(root->theme().theme().scheme.surfaceContainerLow.name()))
          << step << ": " << box->styleSheet().toStdString();
      from = to;
    }
    detail->findChild<QAbstractButton*>(QStringLiteral("notificationDetailBack"))->click();
    ASSERT_TRUE(waitUntil([&] { return messages->detail() == nullptr; }, 3000)) << opened.kind;
  }
  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The message centre shown in one theme follows a switch to the other and
// back: the category tabs' icons, the cards' chevrons and an empty list's
// glyph take the new theme's colours.
TEST_F(ThemeSwitchTest, TheMessageCentresIconsFollowASwitchBothWays) {
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  testing::expectValue(root->setThemeMode(ThemeMode::dark));
  signIn(main, screen);
  screen->findChild<QAbstractButton*>(QStringLiteral("navItem%1").arg(MainScreen::kMessagesIndex))->click();
  auto* messages = screen->findChild<NotificationScreen*>();
  ASSERT_NE(messages, nullptr);
  QTabBar* tabs = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    tabs = messages->findChild<QTabBar*>(QStringLiteral("notificationTabs"));
    return tabs != nullptr;
  }, 3000));
  // Every list built, so that both its cards and (the demo's update list) its empty state exist.
  for (int tab = 0; tab < tabs->count(); ++tab) {
    tabs->setCurrentIndex(tab);
    ASSERT_TRUE(waitUntil([&] {
      NotificationTabList* list = messages->list(tab);
      return list && (list->findChild<QWidget*>(QStringLiteral("notificationCard0")) ||
                      list->findChild<QWidget*>(QStringLiteral("notificationEmpty"))->isVisibleTo(list));
    }, 5000)) << tab;
  }
  tabs->setCurrentIndex(0);
  QTest::qWait(50);
  for (const ThemeMode to : {ThemeMode::light, ThemeMode::dark}) {
    const std::string step = "to " + themeModeText(to).toStdString();
    testing::expectValue(root->setThemeMode(to));
    QTest::qWait(50);
    const AppThemeData& now = root->theme().theme();
    for (int tab = 0; tab < tabs->count(); ++tab) {
      EXPECT_EQ(pixmapInk(tabs->tabIcon(tab).pixmap(tabs->iconSize())).rgb(), now.scheme.onSurfaceVariant.rgb())
          << step << ", tab " << tab;
    }
    int chevrons = 0;
    int emptyGlyphs = 0;
    for (QLabel* glyph : messages->findChildren<QLabel*>()) {
      const bool chevron = glyph->objectName() == QStringLiteral("notificationCardChevron");
      const bool empty = glyph->objectName() == QStringLiteral("notificationEmptyGlyph");
      if (!chevron && !empty) continue;
      (chevron ? chevrons : emptyGlyphs) += 1;
      EXPECT_EQ(pixmapInk(glyph->pixmap()).rgb(), now.scheme.outline.rgb())
          << step << ", " << glyph->objectName().toStdString();
    }
    EXPECT_GT(chevrons, 0) << step;
    EXPECT_GT(emptyGlyphs, 0) << step;
  }
  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The pages' own fonts follow a new family and text size at once, without
// rebuilding the pages.
TEST_F(ThemeSwitchTest, FontSettingsReachEveryTextOfThePages) {
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  signIn(main, screen);
  testing::ConsoleCapture console;
  visitEveryPage(screen);
  for (const char* shown : {"homeModuleTitle", "rankingTitle", "historyEntry", "scheduleTab0",
                            "discoverScreen", "liveScreen", "favoritesScreen"}) {
    EXPECT_TRUE(
        waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); }, 5000))
        << shown;
  }
  // The history page shows the local list, then rebuilds its rows once the cloud's has landed:
  // that rebuild is the page's, not the font change's.
  EXPECT_TRUE(waitUntil([&] { return console.anyLineContains(QStringLiteral("获取观看历史成功")); }, 5000));
  QTest::qWait(200);
  screen->onSearch(QStringLiteral("烽火"));
  // The results page fills its keyword blocks again as the hot words and the stored search land.
  for (const char* shown : {"searchResultsHot0", "searchResultsHistory0"}) {
    EXPECT_TRUE(
        waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); }, 3000))
        << shown;
  }

  // Widgets a refill let go are not part of the pages any more.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const std::vector<testing::OwnFontRecord> walked = testing::widgetsWithOwnFont(root->window());
  ASSERT_FALSE(walked.empty());

  const DesktopFontFamily family = DesktopFontFamily::fangYuan;
  ASSERT_NE(contextOf(main)->fontScale().family(), family);
  testing::expectValue(contextOf(main)->fontScale().saveSettings(
      DesktopFontScale::extraLarge, family, DesktopFontWeight::medium));
  QTest::qWait(50);
  ASSERT_EQ(root->theme().typography().family, family);
  QStringList gone;
  for (const testing::OwnFontRecord& record : walked) {
    if (!record.widget) gone << record.description;
  }
  EXPECT_TRUE(gone.isEmpty()) << "rebuilt instead of updated:\n"
                              << gone.join(QLatin1Char('\n')).toStdString();
  const QStringList found = testing::fontsLeftBehind(walked, *AppTheme::fontFamilyOf(family),
                                                     infoOf(DesktopFontScale::extraLarge).factor);
  EXPECT_TRUE(found.isEmpty()) << found.size() << " of " << walked.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();
  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Every control of the main window takes the font settings, family, size and weight, not only
// the texts that set a font of their own: the sign-in dialog's tabs and fields, the close
// dialog's choices and buttons, laid on the window over the pages.
TEST_F(ThemeSwitchTest, EveryControlAndDialogTakesTheFontSettings) {
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  QWidget* window = root->window();
  window->findChild<QAbstractButton*>(QStringLiteral("userAreaLogin"))->click();
  ASSERT_TRUE(waitUntil([&] { return window->findChild<QTabBar*>(QStringLiteral("loginTabs")); }));
  screen->findChild<QAbstractButton*>(QStringLiteral("windowCloseButton"))->click();
  ASSERT_TRUE(waitUntil([&] { return window->findChild<QWidget*>(QStringLiteral("windowCloseDialog")); }));
  QTest::qWait(50);

  const std::vector<testing::FontRecord> before = testing::widgetsWithFont(window);
  QStringList walked;
  for (const testing::FontRecord& record : before) walked << record.widget->objectName();
  for (const char* name : {"loginTabs", "loginUsernameField", "loginPasswordField", "loginButton",
                           "closeOptionMinimize", "closeDialogConfirm", "closeRememberCheck"}) {
    EXPECT_TRUE(walked.contains(QString::fromLatin1(name))) << name << " not walked";
  }
  const DesktopFontFamily family = DesktopFontFamily::fangYuan;
  testing::expectValue(contextOf(main)->fontScale().saveSettings(DesktopFontScale::extraLarge,
                                                                 family, DesktopFontWeight::bold));
  ASSERT_TRUE(waitUntil([&] { return root->theme().typography().family == family; }));
  QTest::qWait(50);
  const QStringList found = testing::fontsOffTheSettings(
      before, *AppTheme::fontFamilyOf(family), infoOf(DesktopFontScale::extraLarge).factor,
      DesktopFontWeight::bold);
  EXPECT_TRUE(found.isEmpty()) << found.size() << " of " << before.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();
  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// After a dark→light switch with a font change, a sign-out and a tray hide
// and restore, the titles whose colour is bound to the theme show the light
// theme's text colour (as painted, not only as stored).
TEST_F(ThemeSwitchTest, BoundTitleColoursOutliveAFontChangeASignOutAndATrayRestore) {
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  testing::expectValue(root->setThemeMode(ThemeMode::dark));
  signIn(main, screen);
  visitEveryPage(screen);
  for (const char* shown : {"discoverTitle", "scheduleTitle", "favoritesTitle"}) {
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); }, 5000))
        << shown;
  }
  testing::expectValue(root->setThemeMode(ThemeMode::light));
  testing::expectValue(contextOf(main)->fontScale().saveSettings(
      DesktopFontScale::large, DesktopFontFamily::fangYuan, DesktopFontWeight::medium));
  QTest::qWait(50);
  testing::expectValue(contextOf(main)->auth().logout());
  testing::expectValue(screen->loadUserState());
  visitEveryPage(screen);
  testing::expectValue(root->exits().hideWindowAfterStoppingPlayback());
  testing::expectValue(root->exits().showAndFocusWindow());
  QTest::qWait(50);

  const QColor text = root->theme().theme().colors.textPrimary;
  for (const char* name : {"sidebarAppName", "discoverTitle", "scheduleTitle", "favoritesTitle"}) {
    auto* label = screen->findChild<QLabel*>(QString::fromLatin1(name));
    ASSERT_NE(label, nullptr) << name;
    label->ensurePolished();
    EXPECT_EQ(label->palette().color(QPalette::WindowText), text) << name;
  }
  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vorn
