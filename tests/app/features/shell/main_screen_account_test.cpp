// The main screen's account area: the sign-in dialog with a test panel, the
// sign-out question, the settings dialog and cache clearing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <QRadioButton>

#include "app/control_ink.h"
#include "app/drawn_colours.h"
#include "app/qstring_printer.h"
#include "app/features/shell/main_screen.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/services/cache/network_image_cache.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/typography_sweep.h"
#include "app/ui/modal_overlay.h"
#include "app/ui/snack_bar.h"
#include "app/features/settings/theme_settings_dialog.h"
#include "platform/async/completion.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::FakeReply;
using testing::waitUntil;
using testing::colourGap;

// Signs in the way the real panel will: tokens stored, then the success
// callback awaited. The account's newest history entry stands at half its
// duration.
QCoro::Task<void> signInFromPanel(AppContext* context, LoginPanelInputs inputs) {
  AuthService& auth = context->auth();
  co_await auth.saveTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1"));
  HistoryEntryFields entry;
  entry.videoId = QStringLiteral("v42");
  entry.title = QStringLiteral("长安三万里");
  entry.positionMs = 3'725'000;
  entry.durationMs = 7'450'000;
  co_await context->playbackMemory().addToHistory(entry, auth.currentSession());
  co_await inputs.onLoginSuccess();
}

class MainScreenAccountTest : public testing::ShellWindowsFixture {
 protected:
  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }
  template <class T = QAbstractButton>
  static T* find(QWidget* parent, const char* name) {
    return parent->findChild<T*>(QString::fromLatin1(name));
  }
  ModalOverlay* overlay(MainScreen* screen, const char* name) {
    ModalOverlay* found = nullptr;
    waitUntil([&] {
      found = find<ModalOverlay>(screen, name);
      return found && found->isVisible() && !found->isDismissed();
    });
    return found;
  }
};

TEST_F(MainScreenAccountTest, SigningInThroughThePanelRefreshesAndOffersTheResumePrompt) {
  int main = -1;
  mainScreen.createLoginPanel = [this, &main](LoginPanelInputs inputs, QWidget* parent) -> QWidget* {
    auto* panel = new QPushButton(QStringLiteral("sign in"), parent);
    panel->setObjectName(QStringLiteral("testPanelSignIn"));
    AppContext* context = contextOf(main);
    QObject::connect(panel, &QAbstractButton::clicked, panel,
                     [context, inputs] { signInFromPanel(context, inputs); });
    return panel;
  };
  main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  EXPECT_EQ(screen->resumeEntry(), nullptr);  // a guest without history

  find(screen, "userAreaLogin")->click();
  QPointer<ModalOverlay> dialog = overlay(screen, "loginDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(find<QWidget>(dialog, "testPanelSignIn")->size(), QSize(760, 600));
  find(dialog, "testPanelSignIn")->click();
  ASSERT_TRUE(waitUntil([&] { return dialog.isNull() || dialog->isDismissed(); }, testing::kWaitLimitMs));
  EXPECT_TRUE(screen->isSignedIn());
  EXPECT_EQ(find<QLabel>(screen, "userAreaNickname")->text(), QStringLiteral("用户"));
  EXPECT_EQ(find<QWidget>(screen, "userAreaVip"), nullptr);
  // A theme change draws the card again in the new theme's colours.
  testing::expectValue(rootOf(main)->setThemeMode(ThemeMode::light));
  const QString lightText = rootOf(main)->theme().theme().colors.textPrimary.name();
  EXPECT_TRUE(waitUntil([&] {
    const auto names = screen->findChildren<QLabel*>(QStringLiteral("userAreaNickname"));
    return names.size() == 1 && names.front()->styleSheet().contains(lightText);
  }));
  ASSERT_NE(screen->resumeEntry(), nullptr);
  EXPECT_EQ((*screen->resumeEntry())["videoId"], "v42");
  EXPECT_EQ(find<QLabel>(screen, "resumePromptDetail")->text(), QStringLiteral("观看至 1:02:05"));
  // The countdown starts at 10 s; on a busy machine a second may have passed by now.
  const QString badge = find<QLabel>(screen, "resumePromptBadge")->text();
  EXPECT_TRUE(badge.endsWith(QLatin1Char('s'))) << badge.toStdString();
  EXPECT_THAT(badge.chopped(1).toInt(), ::testing::AllOf(::testing::Ge(1), ::testing::Le(10)))
      << badge.toStdString();
  // The card stands 56 from the top and 24 from the right edge, under the title bar: it
  // covers none of the title bar's controls.
  QWidget* card = find<QWidget>(screen, "resumePromptCard");
  ASSERT_TRUE(card->isVisible());
  EXPECT_EQ(card->geometry().topRight(), QPoint(screen->width() - 1 - 24, 56));
  EXPECT_GE(card->height(), 132);
  auto* titleBar = find<QWidget>(screen, "titleBar");
  ASSERT_NE(titleBar, nullptr);
  EXPECT_GT(card->geometry().top(), titleBar->geometry().bottom());
  find(screen, "resumePromptDismiss")->click();
  EXPECT_EQ(screen->resumeEntry(), nullptr);

  // Sign-out: cancelling keeps the user; confirming signs out with a message.
  find(screen, "userAreaSignedIn")->click();
  find(overlay(screen, "logoutDialog"), "logoutCancel")->click();
  QTest::qWait(50);
  EXPECT_TRUE(screen->isSignedIn());
  EXPECT_FALSE(screen->snackBar()->isVisible());
  find(screen, "userAreaSignedIn")->click();
  find(overlay(screen, "logoutDialog"), "logoutConfirm")->click();
  ASSERT_TRUE(waitUntil([&] { return !screen->isSignedIn(); }));
  EXPECT_TRUE(waitUntil([&] { return screen->snackBar()->isVisible(); }));
  EXPECT_EQ(screen->snackBar()->text(), QStringLiteral("已退出登录"));
  EXPECT_NE(find<QWidget>(screen, "userAreaLogin"), nullptr);
}

TEST_F(MainScreenAccountTest, ASignOutWhoseLocalClearFailsSaysSoAndTheSessionGoesOnAsStored) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  AuthService& auth = contextOf(main)->auth();
  testing::expectValue(auth.saveTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
  ASSERT_TRUE(waitUntil([&] { return screen->isSignedIn(); }));
  // The store can no longer be replaced: the clear fails.
  const QString store = supportDir.filePath(QStringLiteral("preferences.json"));
  QFile::remove(store);
  ASSERT_TRUE(QDir().mkpath(store + QStringLiteral("/keep")));

  find(screen, "userAreaSignedIn")->click();
  find(overlay(screen, "logoutDialog"), "logoutConfirm")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->snackBar()->isVisible(); }, testing::kWaitLimitMs));
  EXPECT_NE(screen->snackBar()->text(), QStringLiteral("已退出登录"));
  EXPECT_TRUE(screen->snackBar()->text().contains(QStringLiteral("退出登录失败")));
  QTest::qWait(50);
  EXPECT_TRUE(screen->isSignedIn());

  // Once the store takes writes again, the session's own saves are kept and
  // the next sign-out ends it.
  ASSERT_TRUE(QDir(store).removeRecursively());
  HistoryEntryFields entry;
  entry.videoId = QStringLiteral("v7");
  entry.title = QStringLiteral("流浪地球");
  testing::expectValue(contextOf(main)->playbackMemory().addToHistory(entry, auth.currentSession()));
  const Json history = testing::expectValue(contextOf(main)->playbackMemory().getHistory());
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0]["videoId"], "v7");

  find(screen, "userAreaSignedIn")->click();
  find(overlay(screen, "logoutDialog"), "logoutConfirm")->click();
  ASSERT_TRUE(waitUntil([&] { return !screen->isSignedIn(); }));
  EXPECT_TRUE(waitUntil([&] { return screen->snackBar()->text() == QStringLiteral("已退出登录"); }));
  const Json stored = testing::expectValue(contextOf(main)->preferences().snapshot());
  EXPECT_FALSE(stored.contains("auth_token"));
  EXPECT_FALSE(stored.contains("auth_refresh_token"));
}

TEST_F(MainScreenAccountTest, ASignOutThatFindsAnotherSignInStoredSaysItEndedNothing) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  AppContext* context = contextOf(main);
  testing::expectValue(
      context->auth().saveTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
  ASSERT_TRUE(waitUntil([&] { return screen->isSignedIn(); }));
  // Another window signed in anew; its announcement has not arrived yet.
  testing::expectValue(context->preferences().set("auth_session_id", "1700000000000000_9"));
  testing::expectValue(context->preferences().set("auth_token", "access-2"));

  find(screen, "userAreaSignedIn")->click();
  find(overlay(screen, "logoutDialog"), "logoutConfirm")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->snackBar()->isVisible(); }));
  EXPECT_TRUE(screen->snackBar()->text().contains(QStringLiteral("退出登录失败")));
  EXPECT_EQ(context->auth().accessToken(), QStringLiteral("access-2"));
  EXPECT_EQ(context->auth().sessionId(), QStringLiteral("1700000000000000_9"));
  EXPECT_TRUE(screen->isSignedIn());
}

TEST_F(MainScreenAccountTest, ClearingTheCacheEmptiesTheWindowsImages) {
  QImage poster(32, 32, QImage::Format_RGB32);
  poster.fill(Qt::darkCyan);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(poster.save(&buffer, "PNG"));
  service.setReply("GET", QStringLiteral("/poster.png"), FakeReply::text(png, 200, "image/png"));

  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  NetworkImageCache& images = contextOf(main)->images();
  testing::expectValue(images.load(service.url(QStringLiteral("/poster.png")), QSize(16, 16)));
  ASSERT_GT(images.cachedBytes(), 0);

  screen->showSettings(screen);
  find(overlay(screen, "themeSettingsDialog"), "settingsClearCache")->click();
  find(overlay(screen, "clearCacheDialog"), "clearCacheConfirm")->click();
  ASSERT_TRUE(waitUntil([&] { return screen->snackBar()->isVisible(); }));
  EXPECT_EQ(screen->snackBar()->text(), QStringLiteral("缓存清理完成"));
  EXPECT_EQ(images.cachedBytes(), 0);
  EXPECT_TRUE(images.cached(service.url(QStringLiteral("/poster.png")), QSize(16, 16)).isNull());
}

// The settings page's export asks for its destination in the user's
// downloads folder, or the documents folder when there is none, with the
// day's proposed name; cancelled, only the busy message goes.
TEST_F(MainScreenAccountTest, TheDiagnosticExportAsksInTheDownloadsOrTheDocumentsFolder) {
  QTemporaryDir user;
  const QString downloads = user.filePath(QStringLiteral("下载"));
  const QString documents = user.filePath(QStringLiteral("文档"));
  ASSERT_TRUE(QDir().mkpath(user.filePath(QStringLiteral("config"))));
  QFile folders(user.filePath(QStringLiteral("config/user-dirs.dirs")));
  ASSERT_TRUE(folders.open(QIODevice::WriteOnly));
  folders.write(QStringLiteral("XDG_DOWNLOAD_DIR=\"%1\"\nXDG_DOCUMENTS_DIR=\"%2\"\n")
                    .arg(downloads, documents)
                    .toUtf8());
  folders.close();
  const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(user.filePath(QStringLiteral("config"))));
  struct Case {
    const char* name;
    QStringList made;
    QString folder;
  };
  const Case cases[] = {
      {"both folders", {downloads, documents}, downloads},
      {"no downloads folder", {documents}, documents},
  };
  // Messages stay far longer than any wait: the busy message goes with the cancel.
  mainScreen.limits.snackBar = std::chrono::hours(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(downloads).removeRecursively();
    QDir(documents).removeRecursively();
    for (const QString& folder : c.made) ASSERT_TRUE(QDir().mkpath(folder));
    const int main = openMainWindow();
    MainScreen* screen = mainScreenOf(main);
    ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
    find(screen, "settingsTile")->click();
    QAbstractButton* exporting = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (exporting = find(screen, "settingsItemExport")) != nullptr; }));
    QTest::mouseClick(exporting, Qt::LeftButton);
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("exportSaveFileDialog") && widget->isVisible()) {
          dialog = qobject_cast<QFileDialog*>(widget);
        }
      }
      return dialog != nullptr;
    }));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("导出诊断日志和崩溃文件"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), c.folder);
    const QString name = QStringLiteral("zelk-diagnostics-%1.zip")
                             .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(dialog->selectedFiles(), QStringList{QDir(c.folder).filePath(name)});
    EXPECT_EQ(screen->snackBar()->text(), QStringLiteral("正在打包诊断文件…"));
    dialog->reject();
    EXPECT_TRUE(waitUntil([&] { return !screen->snackBar()->isVisible(); }));
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  if (configHome.isNull()) {
    qunsetenv("XDG_CONFIG_HOME");
  } else {
    qputenv("XDG_CONFIG_HOME", configHome);
  }
}

TEST_F(MainScreenAccountTest, TheSignInPanelsCloseButtonEndsTheDialogSignedOut) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  bool ended = false;
  // Named: a coroutine lambda invoked as a temporary leaves its captures behind at the end of
  // the statement, while the coroutine still reads them after its first wait.
  auto openLogin = [&]() -> QCoro::Task<void> {
    co_await screen->openLoginPage();
    ended = true;
  };
  auto opening = openLogin();
  ModalOverlay* dialog = overlay(screen, "loginDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FALSE(ended);
  ASSERT_NE(find<QWidget>(dialog, "loginScreen"), nullptr);
  find(dialog, "loginCloseButton")->click();
  EXPECT_TRUE(waitUntil([&] { return ended; }));
  EXPECT_FALSE(screen->isSignedIn());
}

// The chosen theme's radio button shows the accent at its centre, the others
// the dialog's surface, in the window's theme (the dark theme drew them white).
TEST_F(MainScreenAccountTest, TheSettingsDialogsRadioButtonsFollowTheWindowsTheme) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  const QColor accent = QColor::fromRgba(AppTheme::kAccent);
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    const bool dark = mode == ThemeMode::dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    testing::expectValue(rootOf(main)->setThemeMode(mode));
    screen->showSettings(screen);
    ModalOverlay* dialog = overlay(screen, "themeSettingsDialog");
    ASSERT_NE(dialog, nullptr);
    QCoreApplication::processEvents();
    const QColor surface = rootOf(main)->theme().theme().scheme.surface;
    auto* chosen = find<QRadioButton>(dialog, dark ? "themeChoiceDarkRadio" : "themeChoiceLightRadio");
    auto* other = find<QRadioButton>(dialog, dark ? "themeChoiceLightRadio" : "themeChoiceDarkRadio");
    ASSERT_TRUE(chosen && other);
    const QColor on = testing::indicatorCentreColour(chosen);
    const QColor off = testing::indicatorCentreColour(other);
    EXPECT_LT(colourGap(on, accent), 24) << on.name().toStdString();
    EXPECT_LT(colourGap(off, surface), 48) << off.name().toStdString() << " on "
                                     << surface.name().toStdString();
    find(dialog, "themeSettingsClose")->click();
    ASSERT_TRUE(waitUntil([&] { return dialog->isDismissed(); }));
  }
}

TEST_F(MainScreenAccountTest, TheSettingsDialogIsBusyWhileAThemeApplies) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  // The root applies the mode; this one is held until the test lets it go,
  // or fails.
  platform::Completion<void> applied;
  bool fail = false;
  std::vector<ThemeMode> asked;
  // Through the screen's own entry, with the root's setter swapped for the test's.
  auto* holder = new MainScreen(
      MainScreen::Inputs{QStringLiteral("澜屿视频"), [] {},
                         [&](ThemeMode mode) -> QCoro::Task<void> {
                           asked.push_back(mode);
                           co_await platform::Completion<void>(applied);
                           if (fail) throw platform::Error("theme store failed");
                         },
                         [] {}},
      *contextOf(main), rootOf(main)->theme(), quickMainScreenSettings(), rootOf(main));
  holder->resize(1000, 800);
  holder->show();
  const ThemeMode initial = rootOf(main)->theme().mode();
  const char* other = initial == ThemeMode::light ? "themeChoiceDark" : "themeChoiceLight";
  const char* current = initial == ThemeMode::light ? "themeChoiceLight" : "themeChoiceDark";

  for (bool failing : {true, false}) {
    fail = failing;
    applied = platform::Completion<void>();
    holder->showSettings(holder);
    ModalOverlay* dialog = overlay(holder, "themeSettingsDialog");
    ASSERT_NE(dialog, nullptr);
    auto* content = find<ThemeSettingsDialog>(dialog, "themeSettingsContent");
    // Its content is 360 wide and shows every entry without scrolling.
    QCoreApplication::processEvents();
    auto* scroll = content->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GE(scroll->viewport()->width(), 360);
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
    find(dialog, current)->click();  // already selected: nothing
    EXPECT_FALSE(content->isBusy());
    EXPECT_TRUE(asked.empty());
    find(dialog, other)->click();
    EXPECT_TRUE(content->isBusy());
    for (const char* name : {"themeChoiceLight", "themeChoiceDark", "themeChoiceSystem",
                             "settingsClearCache", "themeSettingsClose"}) {
      EXPECT_FALSE(find(dialog, name)->isEnabled()) << name;
    }
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isDismissed());
    applied.complete();
    if (failing) {
      // Mended: busy ends, the reason shows and the dialog stays usable.
      ASSERT_TRUE(waitUntil([&] { return !content->isBusy(); }));
      EXPECT_FALSE(find<QLabel>(dialog, "themeSettingsError")->isHidden());
      EXPECT_TRUE(find(dialog, "themeSettingsClose")->isEnabled());
      EXPECT_FALSE(dialog->isDismissed());
      find(dialog, "themeSettingsClose")->click();
    } else {
      EXPECT_TRUE(waitUntil([&] { return dialog->isDismissed(); }));
    }
    asked.clear();
  }

  // Busy, a click beside the dialog still ends it.
  applied = platform::Completion<void>();
  fail = false;
  holder->showSettings(holder);
  ModalOverlay* busy = overlay(holder, "themeSettingsDialog");
  find(busy, other)->click();
  ASSERT_TRUE(find<ThemeSettingsDialog>(busy, "themeSettingsContent")->isBusy());
  QTest::mouseClick(busy, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(busy->isDismissed());
  applied.complete();
  ASSERT_TRUE(waitUntil([&] { return asked.size() == 1; }));
  QCoreApplication::processEvents();
  asked.clear();

  // Clearing the cache from the dialog: the question over it, the message
  // on the screen.
  holder->showSettings(holder);
  ModalOverlay* dialog = overlay(holder, "themeSettingsDialog");
  find(dialog, "settingsClearCache")->click();
  find(overlay(holder, "clearCacheDialog"), "clearCacheConfirm")->click();
  ASSERT_TRUE(waitUntil([&] { return holder->snackBar()->isVisible(); }));
  EXPECT_EQ(holder->snackBar()->text(), QStringLiteral("缓存清理完成"));
  EXPECT_FALSE(dialog->isDismissed());
}

// The settings dialog stays open while the text size changes: every entry
// takes the new size and weight and shows its whole text.
TEST_F(MainScreenAccountTest, TheSettingsDialogsEntriesFollowEveryTextSize) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  screen->showSettings(screen);
  ModalOverlay* dialog = overlay(screen, "themeSettingsDialog");
  ASSERT_NE(dialog, nullptr);
  ThemeController& theme = rootOf(main)->theme();
  for (const Typography& typography : testing::typographySweep()) {
    theme.setTypography(typography);
    QCoreApplication::processEvents();
    const std::string where = testing::describeTypography(typography);
    const QFont body = theme.theme().font(theme.theme().text.bodyMedium);
    for (const char* name : {"themeChoiceLight", "themeChoiceDark", "themeChoiceSystem",
                             "settingsClearCache", "themeSettingsClose", "themeSettingsError"}) {
      auto* entry = find<QWidget>(dialog, name);
      ASSERT_NE(entry, nullptr) << name;
      EXPECT_EQ(entry->font().pixelSize(), body.pixelSize()) << where << ": " << name;
      EXPECT_EQ(entry->font().weight(), body.weight()) << where << ": " << name;
    }
    testing::expectNothingCut(dialog->card(), where);
  }
  find(dialog, "themeSettingsClose")->click();
}

}  // namespace
}  // namespace vorn
