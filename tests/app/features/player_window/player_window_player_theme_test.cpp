// The player on the player window's page, through the window's own start-up:
// its danmaku pill, its dialog and its labels follow the window's theme and
// font settings, and a danmaku dialog left open while the main window opens
// another video outlives the page it came from.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QTest>

#include "app/app_context.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/player_window/opened_player_window.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/theme_colour_walk.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/windows/player_window_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/features/player/skip_button.h"
#include "app/ui/icon_button.h"
#include "platform/engine/engine.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::waitUntil;

class PlayerWindowPlayerThemeTest : public testing::CatalogueShellFixture {
 protected:
  static PlayerWindowApp* playerRoot() { return testing::openedPlayerWindowRoot(); }

  static QWidget* child(QWidget* root, const char* name) {
    return root->findChild<QWidget*>(QString::fromLatin1(name));
  }

  // The widgets of the player window that name a colour `from` has and `to` has not.
  static QStringList staleWidgets(PlayerWindowApp* root, ThemeMode from, ThemeMode to) {
    const Typography& typography = root->theme().typography();
    return testing::widgetsNamingColours(
        root->window(), testing::coloursOnlyIn(AppTheme::themeFor(from, typography),
                                               AppTheme::themeFor(to, typography)));
  }
};

TEST_F(PlayerWindowPlayerThemeTest, ADanmakuDialogOutlivesThePageAndFollowsTheWindowsTheme) {
  const int main = openMainWindow();
  ZelkDesktopApp* mainRoot = rootOf(main);
  expectValue(mainRoot->setThemeMode(ThemeMode::light));
  expectValue(contextOf(main)->preferences().set("desktop_auto_play", true));
  expectValue(contextOf(main)->playerWindows().open(Json{{"vod_id", 1014}, {"vod_name", "青瓷之约"}}));
  PlayerWindowApp* root = playerRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(waitUntil([&] { return root->theme().mode() == ThemeMode::light; }));
  ASSERT_TRUE(waitUntil([&] { return child(root, "danmakuSettingsButton") != nullptr; }, testing::kWaitLimitMs));

  const QPointer<QWidget> page = root->screen()->page();
  auto* settingsButton = root->findChild<QAbstractButton*>(QStringLiteral("danmakuSettingsButton"));
  ASSERT_NE(settingsButton, nullptr);
  // The gear sits on the picture, not on a themed surface: light in the light theme too.
  auto* gear = qobject_cast<IconButton*>(settingsButton);
  ASSERT_NE(gear, nullptr);
  EXPECT_EQ(gear->iconColour(), QColor(Qt::white));
  settingsButton->click();
  // The dialog lies over the whole window.
  ASSERT_TRUE(waitUntil([&] { return child(root->window(), "danmakuSettingsOverlay") != nullptr; }));
  const QPointer<QWidget> dialog = child(root->window(), "danmakuSettingsOverlay");
  QTest::qWait(50);
  QStringList found = staleWidgets(root, ThemeMode::dark, ThemeMode::light);
  EXPECT_TRUE(found.isEmpty()) << "in the window's light theme, " << found.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();

  // The main window opens another video: the page with the player goes, the dialog stays.
  // (Without the engine library next to this test program the old media's pause fails; the
  // page is replaced all the same.)
  testing::outcomeOf(
      contextOf(main)->playerWindows().open(Json{{"vod_id", 1001}, {"vod_name", "另一部"}}));
  ASSERT_TRUE(waitUntil([&] { return page.isNull(); }, testing::kWaitLimitMs));
  ASSERT_FALSE(dialog.isNull());

  // Used afterwards: painted, and a control pressed, still in the window's theme.
  EXPECT_FALSE(dialog->grab().isNull());
  const QList<QAbstractButton*> buttons = dialog->findChildren<QAbstractButton*>();
  ASSERT_FALSE(buttons.isEmpty());
  buttons.back()->click();
  QTest::qWait(50);
  found = staleWidgets(root, ThemeMode::dark, ThemeMode::light);
  EXPECT_TRUE(found.isEmpty()) << "after the page went, " << found.size() << " widgets:\n"
                               << found.join(QLatin1Char('\n')).toStdString();

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The skip buttons and the full-screen title carry the window's font settings.
TEST_F(PlayerWindowPlayerThemeTest, ThePlayersLabelsFollowTheWindowsFontSettings) {
  const int main = openMainWindow();
  AppContext* mainContext = contextOf(main);
  expectValue(mainContext->preferences().set("desktop_auto_play", true));
  const DesktopFontFamily family = DesktopFontFamily::fangYuan;
  ASSERT_TRUE(AppTheme::fontFamilyOf(family));
  expectValue(mainContext->fontScale().saveSettings(DesktopFontScale::large, family,
                                                    DesktopFontWeight::bold));
  expectValue(mainContext->playerWindows().open(Json{{"vod_id", 1014}, {"vod_name", "青瓷之约"}}));
  PlayerWindowApp* root = playerRoot();
  ASSERT_NE(root, nullptr);
  ASSERT_TRUE(waitUntil([&] { return root->theme().typography().family == family; }));
  ASSERT_TRUE(waitUntil([&] { return child(root, "playerSkipOpening") != nullptr; }, testing::kWaitLimitMs));
  QTest::qWait(50);
  const AppThemeData& theme = root->theme().theme();
  const QFont skipFont = theme.font(SkipButton::kTextSize, SkipButton::kTextWeight);
  for (const char* name : {"playerSkipOpening", "playerSkipEnding"}) {
    SCOPED_TRACE(name);
    const QFont shown = child(root, name)->font();
    EXPECT_EQ(shown.family(), skipFont.family());
    EXPECT_EQ(shown.weight(), skipFont.weight());
    EXPECT_EQ(shown.pixelSize(), skipFont.pixelSize());
  }
  const QFont title = child(root, "playerFullscreenTitle")->font();
  EXPECT_EQ(title.family(), theme.font(16, 700).family());
  EXPECT_EQ(title.weight(), theme.font(16, 700).weight());

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vorn
