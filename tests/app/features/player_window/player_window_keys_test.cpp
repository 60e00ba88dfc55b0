// The player window's keys, through the window's own start-up: the title
// bar's buttons never take them, and when the player's danmaku dialog closes
// the player has them back, so Space and the arrows neither maximise nor
// close the window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>

#include "app/app_context.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/player/video_player_widget.h"
#include "app/features/player_window/opened_player_window.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/features/player_window/player_window_title_bar.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/services/windows/player_window_service.h"
#include "platform/engine/engine.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/video_view.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::waitUntil;

class PlayerWindowKeysTest : public testing::CatalogueShellFixture {};

TEST_F(PlayerWindowKeysTest, AfterTheDanmakuDialogTheKeysAreThePlayersNotTheTitleBars) {
  const int main = openMainWindow();
  expectValue(contextOf(main)->preferences().set("desktop_auto_play", true));
  expectValue(
      contextOf(main)->playerWindows().open(Json{{"vod_id", 1014}, {"vod_name", "青瓷之约"}}));
  PlayerWindowApp* root = testing::openedPlayerWindowRoot();
  ASSERT_NE(root, nullptr);
  QWidget* window = root->window();
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }, 8000));
  VideoPlayerWidget* player = nullptr;
  ASSERT_TRUE(waitUntil(
      [&] {
        auto* page = qobject_cast<DetailScreen*>(root->screen()->page());
        player = page ? page->player() : nullptr;
        return player && player->findChild<QAbstractButton*>("danmakuSettingsButton");
      },
      8000));

  auto* bar = root->findChild<PlayerWindowTitleBar*>(QStringLiteral("playerTitleBar"));
  ASSERT_NE(bar, nullptr);
  const QList<QAbstractButton*> buttons = bar->findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 3);  // minimise, maximise, close
  for (QAbstractButton* button : buttons) {
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
  }

  // The gear, hovered and clicked, then "确定".
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QWidget* picture = player->videoView();
  QTest::mouseMove(picture, picture->rect().center());
  auto* gear = player->findChild<QAbstractButton*>("danmakuSettingsButton");
  QTest::mouseClick(gear, Qt::LeftButton, Qt::NoModifier, gear->rect().center());
  const auto dialogShown = [&] {
    QWidget* dialog = window->findChild<QWidget*>(QStringLiteral("danmakuSettingsOverlay"));
    return dialog && dialog->isVisible();
  };
  ASSERT_TRUE(waitUntil(dialogShown));
  auto* confirm = window->findChild<QAbstractButton*>(QStringLiteral("danmakuSettingsConfirm"));
  ASSERT_NE(confirm, nullptr);
  // On screen the press gives the button the keys, so they are inside the dialog as it goes.
  confirm->setFocus(Qt::MouseFocusReason);
  QTest::mouseClick(confirm, Qt::LeftButton, Qt::NoModifier, confirm->rect().center());
  ASSERT_TRUE(waitUntil([&] { return !dialogShown(); }));
  QTest::qWait(50);

  EXPECT_EQ(window->focusWidget(), player->videoView()->focusProxy());
  const Qt::WindowStates before = window->windowState();
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Space, Qt::Key_Right,
                            Qt::Key_Space}) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key);
  }
  QTest::qWait(50);
  EXPECT_EQ(window->windowState(), before);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(root->screen()->isClosing());

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace vorn
