// A theme switch reaches every widget of the main window: after the pages
// were built in one theme and the window switched to the other, no widget's
// own style sheet or palette still names a colour only the old theme uses.
// Likewise a change of the font settings reaches every text of the pages. And
// a window started in either theme draws its dialogs' titles in it at once,
// and its messages over its dialogs' barriers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include "app/console_capture.h"
#include "app/drawn_colours.h"
#include "app/features/library/history_screen.h"
#include "app/features/messages/notification_detail_screen.h"
#include "app/features/messages/notification_screen.h"
#include "app/features/messages/notification_tab_list.h"
#include "app/features/settings/boss_key_dialog.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/main_screen.h"
#include "app/features/shell/signed_in_main_window_fixture.h"
#include "app/features/shell/window_exit_coordinator.h"
#include "app/services/api/api_service.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme_colour_walk.h"
#include "app/ui/modal_overlay.h"
#include "app/ui/snack_bar.h"
#include "platform/async/fire_and_forget.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::waitUntil;
using testing::buttonFill;
using testing::colourGap;
using testing::mostDistinctPixel;

class ThemeSwitchTest : public testing::CatalogueShellFixture {
 protected:
  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }

  // Signs in as the demo account, whose history and favourites the pages then show.
  void signIn(int main, MainScreen* screen) {
    AuthService& auth = contextOf(main)->auth();
    saveDemoTokens(*contextOf(main));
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
      EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); }, testing::kWaitLimitMs))
          << name.toStdString() << ": " << shown;
    }

    // Switched from the settings dialog, which stays open over the page.
    screen->findChild<QAbstractButton*>(QStringLiteral("settingsTile"))->click();
    QAbstractButton* appearance = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      appearance = screen->findChild<QAbstractButton*>(QStringLiteral("settingsItemAppearance"));
      return appearance && appearance->isVisible();
    }, testing::kWaitLimitMs)) << name.toStdString();
    appearance->click();
    EXPECT_TRUE(waitUntil([&] { return root->window()->findChild<QWidget*>(QStringLiteral("themeSettingsContent")); }, testing::kWaitLimitMs))
        << name.toStdString();
    // And the search results under it.
    screen->onSearch(QStringLiteral("烽火"));
    EXPECT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QStringLiteral("searchResultsTitle")); }, testing::kWaitLimitMs))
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
    }, testing::kWaitLimitMs));
    tabs->setCurrentIndex(opened.tab);
    QAbstractButton* card = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      card = messages->list(opened.tab)->findChild<QAbstractButton*>(QStringLiteral("notificationCard0"));
      return card != nullptr;
    }, testing::kWaitLimitMs)) << opened.kind;
    card->click();
    ASSERT_TRUE(waitUntil([&] { return messages->detail() != nullptr; }, testing::kWaitLimitMs)) << opened.kind;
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
    ASSERT_TRUE(waitUntil([&] { return messages->detail() == nullptr; }, testing::kWaitLimitMs)) << opened.kind;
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
  }, testing::kWaitLimitMs));
  // Every list built, so that both its cards and (the demo's update list) its empty state exist.
  for (int tab = 0; tab < tabs->count(); ++tab) {
    tabs->setCurrentIndex(tab);
    ASSERT_TRUE(waitUntil([&] {
      NotificationTabList* list = messages->list(tab);
      return list && (list->findChild<QWidget*>(QStringLiteral("notificationCard0")) ||
                      list->findChild<QWidget*>(QStringLiteral("notificationEmpty"))->isVisibleTo(list));
    }, testing::kWaitLimitMs)) << tab;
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
        waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); }, testing::kWaitLimitMs))
        << shown;
  }
  // The history page shows the local list (one entry), then rebuilds its rows once the cloud's
  // has landed and been read back: that rebuild is the page's, not the font change's.
  EXPECT_TRUE(waitUntil([&] { return console.anyLineContains(QStringLiteral("获取观看历史成功")); }, testing::kWaitLimitMs));
  auto* history = screen->findChild<HistoryScreen*>();
  ASSERT_NE(history, nullptr);
  EXPECT_TRUE(waitUntil([&] { return history->entryCards().size() > 1; }, testing::kWaitLimitMs));
  screen->onSearch(QStringLiteral("烽火"));
  // The results page fills its keyword blocks again as the hot words and the stored search land.
  for (const char* shown : {"searchResultsHot0", "searchResultsHistory0"}) {
    EXPECT_TRUE(
        waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); }, testing::kWaitLimitMs))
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
  ASSERT_TRUE(waitUntil([&] { return root->theme().typography().family == family; }, testing::kWaitLimitMs));
  QStringList gone;
  for (const testing::OwnFontRecord& record : walked) {
    if (!record.widget) gone << record.description;
  }
  EXPECT_TRUE(gone.isEmpty()) << "rebuilt instead of updated:\n"
                              << gone.join(QLatin1Char('\n')).toStdString();
  // The family's faces are registered on first use, off the GUI thread: the texts take the
  // family when they land.
  const auto leftBehind = [&] {
    return testing::fontsLeftBehind(walked, *AppTheme::fontFamilyOf(family),
                                    infoOf(DesktopFontScale::extraLarge).factor);
  };
  waitUntil([&] { return leftBehind().isEmpty(); }, 5000);
  const QStringList found = leftBehind();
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
  const QStringList found = testing::fontsOffTheSettingsOnceSettled(
      before, DesktopFontScale::extraLarge, family, DesktopFontWeight::bold);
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
    ASSERT_TRUE(waitUntil([&] { return screen->findChild<QWidget*>(QString::fromLatin1(shown)); }, testing::kWaitLimitMs))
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

// The dialogs of the main window as the user meets them, opened through the
// window's own pages: every title right after a start in either theme (no
// switch before) is drawn in the theme's primary text colour, which stands
// out from the dialog; the boss-key dialog dims the window as the others do.
// The pixel of a label, as its window draws it, that stands out most from `ground`.
QColor dialogInkOf(QLabel* label, const QColor& ground) {
  QWidget* window = label->window();
  const QImage drawn =
      window->grab(QRect(label->mapTo(window, QPoint(0, 0)), label->size())).toImage();
  return mostDistinctPixel(drawn, ground);
}

class DialogLooksTest : public testing::SignedInMainWindowFixture {
 protected:
  struct Dialog {
    const char* overlay;
    QString title;
    std::function<void()> open;
  };

  // Shows the sidebar page and clicks the named button on it.
  std::function<void()> onPage(int index, const char* page, const char* button) {
    return [this, index, page, button] {
      if (auto* item = screen->findChild<QAbstractButton*>(QStringLiteral("navItem%1").arg(index))) {
        item->click();
      } else {
        screen->selectNavItem(index);
      }
      QAbstractButton* found = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        auto* shown = screen->findChild<QWidget*>(QString::fromLatin1(page));
        found = shown ? shown->findChild<QAbstractButton*>(QString::fromLatin1(button)) : nullptr;
        return found && found->isVisible();
      }, testing::kWaitLimitMs)) << page << ": " << button;
      found->click();
    };
  }
  // Opens the account dialog and picks one of its actions.
  std::function<void()> fromAccountDialog(const char* action) {
    return [this, action] {
      onPage(8, "settingsScreen", "settingsItemAccount")();
      QAbstractButton* found = nullptr;
      ASSERT_TRUE(waitUntil([&] {
        auto* account = openOverlay("accountDialog");
        found = account ? account->findChild<QAbstractButton*>(QString::fromLatin1(action)) : nullptr;
        return found != nullptr;
      }, testing::kWaitLimitMs)) << action;
      found->click();
    };
  }

  ModalOverlay* openOverlay(const char* name) const {
    for (auto* overlay : rootOf(main)->window()->findChildren<ModalOverlay*>(QString::fromLatin1(name))) {
      if (!overlay->isDismissed() && overlay->isVisible()) return overlay;
    }
    return nullptr;
  }

  std::vector<Dialog> everyTitledDialog() {
    const QString app = QStringLiteral("澜屿视频");
    return {
        {"playbackDialog", QStringLiteral("播放设置"), onPage(8, "settingsScreen", "settingsItemPlayback")},
        {"accountDialog", QStringLiteral("账号设置"), onPage(8, "settingsScreen", "settingsItemAccount")},
        {"nicknameDialog", QStringLiteral("修改昵称"), fromAccountDialog("accountActionNickname")},
        {"avatarDialog", QStringLiteral("选择头像"), fromAccountDialog("accountActionAvatar")},
        {"passwordDialog", QStringLiteral("修改密码"), fromAccountDialog("accountActionPassword")},
        {"securityDialog", QStringLiteral("密保设置"), fromAccountDialog("accountActionSecurity")},
        {"closeBehaviourDialog", QStringLiteral("退出方式"), onPage(8, "settingsScreen", "settingsItemClose")},
        {"fontDialog", QStringLiteral("字体设置"), onPage(8, "settingsScreen", "settingsItemFont")},
        {"bossKeyDialog", QStringLiteral("设置老板键"), onPage(8, "settingsScreen", "settingsItemBossKey")},
        {"themeSettingsDialog", QStringLiteral("设置"), onPage(8, "settingsScreen", "settingsItemAppearance")},
        {"clearCacheDialog", QStringLiteral("清理缓存"), onPage(8, "settingsScreen", "settingsItemCache")},
        {"aboutDialog", QStringLiteral("关于 ") + app, onPage(8, "settingsScreen", "settingsItemAbout")},
        {"feedbackDialog", QStringLiteral("意见反馈"), onPage(7, "profileScreen", "profileMenuFeedback")},
        {"vipDialog", QStringLiteral("会员中心"), onPage(7, "profileScreen", "profileShortcutVip")},
        {"profileLogoutDialog", QStringLiteral("确认退出"), onPage(7, "profileScreen", "profileMenuLogout")},
        {"windowCloseDialog", QStringLiteral("关闭 ") + app,
         [this] { rootOf(main)->exits().requestWindowClose(); }},
        // Last: it ends the session.
        {"unauthorizedDialog", QStringLiteral("登录状态已失效"),
         [this] {
           AppContext* context = contextOf(main);
           testing::expectValue(context->preferences().remove("auth_token"));
           testing::expectValue(context->preferences().remove("auth_refresh_token"));
           platform::fireAndForget(context->api().notifyUnauthorized(), QStringLiteral("test"));
         }},
    };
  }
};

TEST_F(DialogLooksTest, EveryTitleFollowsTheThemeTheWindowStartedIn) {
  for (const char* mode : {"dark", "light"}) {
    SCOPED_TRACE(mode);
    ASSERT_NO_FATAL_FAILURE(startSignedInIn(mode));
    const AppThemeData& theme = rootOf(main)->theme().theme();
    ASSERT_EQ(theme.dark, QByteArray(mode) == "dark");
    const QColor surface = theme.scheme.surface;
    for (const Dialog& dialog : everyTitledDialog()) {
      SCOPED_TRACE(dialog.overlay);
      ASSERT_NO_FATAL_FAILURE(dialog.open());
      ModalOverlay* overlay = nullptr;
      ASSERT_TRUE(waitUntil([&] { return (overlay = openOverlay(dialog.overlay)); }, testing::kWaitLimitMs));
      QLabel* title = nullptr;
      for (auto* label : overlay->findChildren<QLabel*>()) {
        if (label->text() == dialog.title) title = label;
      }
      ASSERT_NE(title, nullptr);
      title->ensurePolished();
      EXPECT_EQ(title->palette().color(title->foregroundRole()).name(),
                theme.colors.textPrimary.name());
      const QColor ink = dialogInkOf(title, surface);
      EXPECT_LT(colourGap(ink, theme.colors.textPrimary), 60)
          << ink.name().toStdString() << " on " << surface.name().toStdString();
      // Closed, with the dialog it was opened from.
      for (auto* open : rootOf(main)->window()->findChildren<ModalOverlay*>()) open->dismiss();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A field's counter under it is drawn in the secondary text colour, which stands out from the
// dialog in either theme, as the message reply's counter is.
TEST_F(DialogLooksTest, EveryFieldCounterIsDrawnInTheSecondaryTextColour) {
  struct Counter {
    const char* overlay;
    const char* label;
    std::function<void()> open;
  };
  for (const char* mode : {"dark", "light"}) {
    SCOPED_TRACE(mode);
    ASSERT_NO_FATAL_FAILURE(startSignedInIn(mode));
    const AppThemeData& theme = rootOf(main)->theme().theme();
    const std::vector<Counter> counters{
        {"nicknameDialog", "nicknameCounter", fromAccountDialog("accountActionNickname")},
        {"feedbackDialog", "feedbackCounter", onPage(7, "profileScreen", "profileMenuFeedback")},
    };
    for (const Counter& counter : counters) {
      SCOPED_TRACE(counter.label);
      ASSERT_NO_FATAL_FAILURE(counter.open());
      ModalOverlay* overlay = nullptr;
      ASSERT_TRUE(waitUntil([&] { return (overlay = openOverlay(counter.overlay)); }, testing::kWaitLimitMs));
      auto* label = overlay->findChild<QLabel*>(QString::fromLatin1(counter.label));
      ASSERT_NE(label, nullptr);
      ASSERT_TRUE(waitUntil([&] { return label->isVisible(); }));
      EXPECT_EQ(label->palette().color(label->foregroundRole()).name(),
                theme.colors.textSecondary.name());
      const QColor ink = dialogInkOf(label, theme.scheme.surface);
      EXPECT_LT(colourGap(ink, theme.colors.textSecondary), 60)
          << ink.name().toStdString() << " on " << theme.scheme.surface.name().toStdString();
      for (auto* open : rootOf(main)->window()->findChildren<ModalOverlay*>()) open->dismiss();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// Dimmed by the barrier, a point of the window shows about a third of its own colour.
TEST_F(DialogLooksTest, TheBossKeyDialogDimsTheWindowAndItsCancelIsNotThePrimaryButton) {
  ASSERT_NO_FATAL_FAILURE(startSignedInIn("dark"));
  QWidget* window = rootOf(main)->window();
  const QPoint corner(6, window->height() - 6);
  ASSERT_NO_FATAL_FAILURE(onPage(8, "settingsScreen", "settingsItemClose")());
  ASSERT_TRUE(waitUntil([&] { return openOverlay("closeBehaviourDialog") != nullptr; }));
  const QColor open = window->grab(QRect(corner, QSize(1, 1))).toImage().pixelColor(0, 0);
  for (auto* overlay : window->findChildren<ModalOverlay*>()) overlay->dismiss();
  const QColor plain = window->grab(QRect(corner, QSize(1, 1))).toImage().pixelColor(0, 0);
  ASSERT_GT(colourGap(plain, open), 8) << "the other dialogs dim the corner";

  ASSERT_NO_FATAL_FAILURE(onPage(8, "settingsScreen", "settingsItemBossKey")());
  BossKeyDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = window->findChild<BossKeyDialog*>()); }));
  const QColor dimmed = window->grab(QRect(corner, QSize(1, 1))).toImage().pixelColor(0, 0);
  EXPECT_LT(colourGap(dimmed, open), 8)
      << dimmed.name().toStdString() << ", other dialogs " << open.name().toStdString();

  // 取消 is drawn as a secondary button: no accent fill as 保存 has.
  const QColor accent = QColor::fromRgba(AppTheme::kAccent);
  auto* save = dialog->findChild<QWidget*>(QStringLiteral("bossKeySave"));
  auto* cancel = dialog->findChild<QWidget*>(QStringLiteral("bossKeyCancel"));
  ASSERT_TRUE(save && cancel);
  const QColor saveFill = buttonFill(save);
  const QColor cancelFill = buttonFill(cancel);
  EXPECT_LT(colourGap(saveFill, accent), 24) << saveFill.name().toStdString();
  EXPECT_GT(colourGap(cancelFill, accent), 96) << cancelFill.name().toStdString();
  QMetaObject::invokeMethod(cancel, "click");
  EXPECT_TRUE(waitUntil([&] { return !window->findChild<BossKeyDialog*>(); }));
  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Messages of the main window over its dialogs: a message shown while a dialog
// is open, or shown before one opens, is drawn over the dialog's barrier in the
// theme's message colours, not darkened by it.
class DialogMessagesTest : public testing::SignedInMainWindowFixture {
 protected:
  // The profile page's feedback dialog, opened by its menu entry.
  ModalOverlay* openFeedback() {
    screen->selectNavItem(7);
    QAbstractButton* entry = nullptr;
    EXPECT_TRUE(waitUntil(
        [&] {
          auto* page = screen->findChild<QWidget*>(QStringLiteral("profileScreen"));
          entry = page ? page->findChild<QAbstractButton*>(QStringLiteral("profileMenuFeedback"))
                       : nullptr;
          return entry && entry->isVisible();
        }, testing::kWaitLimitMs));
    if (!entry) return nullptr;
    entry->click();
    ModalOverlay* form = nullptr;
    EXPECT_TRUE(waitUntil(
        [&] {
          form = rootOf(main)->window()->findChild<ModalOverlay*>(QStringLiteral("feedbackDialog"));
          return form && form->isVisible() && !form->isDismissed();
        }, testing::kWaitLimitMs));
    return form;
  }

  // The message's own fill as the window shows it: beside its text, half way down.
  QColor shownMessageFill() {
    QWidget* window = rootOf(main)->window();
    SnackBar* bar = screen->snackBar();
    const QRect box(bar->mapTo(window, QPoint()), bar->size());
    const QImage shown = window->grab().toImage();
    return shown.pixelColor(box.left() + box.width() / 8, box.center().y());
  }
};

TEST_F(DialogMessagesTest, AMessageShowsOverTheBarrierOfTheOpenDialog) {
  ASSERT_NO_FATAL_FAILURE(startSignedInIn("light"));
  const QColor fill = rootOf(main)->theme().theme().scheme.inverseSurface;

  // Shown while the dialog is open: an invalid contact.
  ModalOverlay* form = openFeedback();
  ASSERT_NE(form, nullptr);
  form->findChild<QPlainTextEdit*>(QStringLiteral("feedbackContent"))
      ->setPlainText(QStringLiteral("播放卡顿"));
  form->findChild<QLineEdit*>(QStringLiteral("feedbackContact"))->setText(QStringLiteral("a@b"));
  form->findChild<QAbstractButton*>(QStringLiteral("feedbackSubmit"))->click();
  SnackBar* bar = screen->snackBar();
  ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }, testing::kWaitLimitMs));
  EXPECT_EQ(bar->text(), QStringLiteral("请输入有效的邮箱地址"));
  ASSERT_TRUE(form->isVisible());
  QColor shown = shownMessageFill();
  EXPECT_LT(colourGap(shown, fill), 12)
      << shown.name().toStdString() << " for " << fill.name().toStdString();

  // Shown before a dialog opens: the dialog's barrier does not cover it either.
  form->dismiss();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  screen->showSnackBar(QStringLiteral("缓存清理完成"));
  form = openFeedback();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(bar->isVisible());
  shown = shownMessageFill();
  EXPECT_LT(colourGap(shown, fill), 12)
      << shown.name().toStdString() << " for " << fill.name().toStdString();
  form->dismiss();
}

}  // namespace
}  // namespace vorn
