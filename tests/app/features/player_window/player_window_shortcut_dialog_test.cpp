// The player's key settings "播放器快捷键" through the player window's own
// start-up: a dialog over the player inside its window (not a window of its
// own), which dims what lies behind it, with a close icon and one primary
// button; when it closes the player has the keys again.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>

#include "app/app_context.h"
#include "app/drawn_colours.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/player/video_player_widget.h"
#include "app/features/player_window/opened_player_window.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/shell/window_by_name.h"
#include "app/services/windows/player_window_service.h"
#include "app/theme/player_dialog_colors.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/video_view.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::buttonFill;
using testing::colourGap;
using testing::waitUntil;

int lightness(const QColor& colour) { return colour.red() + colour.green() + colour.blue(); }

class PlayerWindowShortcutDialogTest : public testing::CatalogueShellFixture {
 protected:
  QWidget* shown(const char* name) const { return testing::shownIn(window, name); }
  QColor pixelAt(const QPoint& point) const {
    return window->grab(QRect(point, QSize(1, 1))).toImage().pixelColor(0, 0);
  }

  QWidget* window = nullptr;
  VideoPlayerWidget* player = nullptr;
};

TEST_F(PlayerWindowShortcutDialogTest, ADialogOverThePlayerThatDimsItAndGivesTheKeysBack) {
  const int main = openMainWindow();
  PlayerWindowApp* root = testing::openPlayerWindowOn(
      *contextOf(main), Json{{"vod_id", 1014}, {"vod_name", "青瓷之约"}});
  ASSERT_NE(root, nullptr);
  window = root->window();
  player = testing::playerOnceReady(root, [](VideoPlayerWidget& made) {
    return made.controls() &&
           made.controls()->findChild<QAbstractButton*>("playerPlaybackOptions");
  });
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(testing::activated(window));

  // From the options sheet, as a user opens it.
  QWidget* picture = player->videoView();
  QTest::mouseMove(picture, picture->rect().center());
  ASSERT_NO_FATAL_FAILURE(testing::clickShownIn(player->controls(), "playerPlaybackOptions"));
  ASSERT_TRUE(waitUntil([&] { return shown("playbackOptionsModal") != nullptr; }));
  ASSERT_NO_FATAL_FAILURE(testing::clickShownIn(window, "optionsShortcuts"));
  QWidget* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (dialog = shown("shortcutSettingsDialog")) != nullptr; }));
  ASSERT_TRUE(waitUntil([&] { return shown("playbackOptionsModal") == nullptr; }));
  EXPECT_EQ(dialog->window(), window);
  EXPECT_TRUE(player->hasOpenSurface());

  // One primary button: "完成" is filled with the accent, "恢复默认" is not.
  const QColor accent = QColor::fromRgba(player_dialog_colors::kAccent);
  auto* done = dialog->findChild<QWidget*>(QStringLiteral("shortcutDone"));
  auto* restore = dialog->findChild<QWidget*>(QStringLiteral("shortcutRestoreDefaults"));
  ASSERT_TRUE(done && restore);
  const QColor doneFill = buttonFill(done);
  const QColor restoreFill = buttonFill(restore);
  EXPECT_LT(colourGap(doneFill, accent), 24) << doneFill.name().toStdString();
  EXPECT_GT(colourGap(restoreFill, doneFill), 96) << restoreFill.name().toStdString();

  // What lies beside it is dimmed while it is open.
  const QPoint corner(6, window->height() - 6);
  const QColor dimmed = pixelAt(corner);
  ASSERT_NO_FATAL_FAILURE(testing::clickShownIn(dialog, "shortcutSettingsClose"));
  ASSERT_TRUE(waitUntil([&] { return shown("shortcutSettingsDialog") == nullptr; }));
  const QColor plain = pixelAt(corner);
  EXPECT_GT(lightness(plain) - lightness(dimmed), 8)
      << dimmed.name().toStdString() << " while open, " << plain.name().toStdString() << " after";

  EXPECT_FALSE(player->hasOpenSurface());
  EXPECT_TRUE(waitUntil([&] { return window->focusWidget() == player->videoView()->focusProxy(); }));

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vorn
