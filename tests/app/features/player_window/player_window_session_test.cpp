// The player window's root over the real start-up: theme, title, and the
// unauthorised dialog under the session's history.
#include <gtest/gtest.h>

#include <QWidget>

#include "app/app_context.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/services/session/auth_service.h"
#include "app/services/windows/player_window_service.h"
#include "app/theme/theme_controller.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_controller.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::expectValue;

class PlayerWindowSessionTest : public testing::ShellWindowsFixture {
 protected:
  void SetUp() override {
    adjustPlayerWindow = [](PlayerWindowScreenServices& services) {
      services.createPage = [](PlayerPageInputs, QWidget* parent) { return new QWidget(parent); };
    };
    testing::ShellWindowsFixture::SetUp();
  }

  PlayerWindowApp* playerRoot(int id) {
    EXPECT_TRUE(testing::waitUntil([&] {
      return registry().engine(id) && registry().engine(id)->rootWidget();
    }));
    return qobject_cast<PlayerWindowApp*>(registry().engine(id)->rootWidget());
  }
  int unauthorizedDialogs(QWidget* root) {
    return int(root->findChildren<QWidget*>(QStringLiteral("unauthorizedDialog")).size());
  }
};

TEST_F(PlayerWindowSessionTest, TheRootIsDarkUntilToldOtherwiseAndTitlesTheWindow) {
  openMainWindow();
  const int player = openPlayerWindow(
      false, PlayerWindowService::encodeVideo(Json{{"vod_id", "7"}}, QRectF(0, 0, 1440, 900)));
  PlayerWindowApp* root = playerRoot(player);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(registry().engine(player)->windowController()->title(), "澜屿视频 - 播放");
  EXPECT_EQ(root->theme().mode(), ThemeMode::dark);
  root->applyThemeMode(QStringLiteral("light"));
  EXPECT_EQ(root->theme().mode(), ThemeMode::light);
  root->applyThemeMode(QStringLiteral("sepia"));
  EXPECT_EQ(root->theme().mode(), ThemeMode::dark);
  EXPECT_TRUE(registry().engine(player)->windowController()->isPreventClose());
}

TEST_F(PlayerWindowSessionTest, TheUnauthorisedDialogShowsOnceAndOnlyAfterASignIn) {
  const int main = openMainWindow();
  const int player = openPlayerWindow(false);
  PlayerWindowApp* root = playerRoot(player);
  ASSERT_NE(root, nullptr);
  PlayerWindowScreen* screen = root->screen();

  // Never signed in: no dialog.
  expectValue(screen->handleUnauthorized());
  EXPECT_EQ(unauthorizedDialogs(root), 0);

  // Signed in from the main window, then the credentials went away.
  AuthService& mainAuth = contextOf(main)->auth();
  expectValue(mainAuth.saveTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
  ASSERT_TRUE(testing::waitUntil([&] { return screen->wasLoggedIn(); }));
  EXPECT_TRUE(expectValue(mainAuth.clearTokensIfMatch(QStringLiteral("access-1"))));
  auto first = screen->handleUnauthorized();
  ASSERT_TRUE(testing::waitUntil([&] { return unauthorizedDialogs(root) == 1; }));
  // While it is open a second reply shows none.
  expectValue(screen->handleUnauthorized());
  EXPECT_EQ(unauthorizedDialogs(root), 1);
  EXPECT_FALSE(screen->wasLoggedIn());
  const QStringList skipped = testing::linesWithMessage(logLines(player), "播放窗口未授权对话框未显示");
  ASSERT_EQ(skipped.size(), 2);
  EXPECT_EQ(testing::logLineFieldsOf(skipped[1])["alreadyShowing"], true);
  auto* dismiss = root->findChild<QWidget*>(QStringLiteral("unauthorizedDismiss"));
  ASSERT_NE(dismiss, nullptr);
  QMetaObject::invokeMethod(dismiss, "click");
  expectValue(std::move(first));
}

}  // namespace
}  // namespace vorn
