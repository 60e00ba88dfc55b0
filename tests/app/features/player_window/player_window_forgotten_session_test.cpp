// The player window, through the window's own start-up against the demo
// catalogue, when the service forgets the session of the signed-in user: the
// 401 reaches the player at once while the window asks for a new sign-in,
// the favourite no longer shows for the signed-out user, and the player's
// retry leads to the sign-in instead of the same refusal again and again.
// And once both windows asked for a new sign-in, a sign-in on the sign-in page
// of either window ends both windows' prompts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <memory>

#include "app/app_context.h"
#include "app/features/player_window/opened_player_window.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/services/api/api_service.h"
#include "app/services/notifications/notification_ws_service.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/services/windows/player_window_service.h"
#include "platform/async/fire_and_forget.h"
#include "platform/engine/engine.h"
#include "support/notification_socket_peer.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::waitUntil;

const QString kSessionExpired = QStringLiteral("登录状态已失效，请重新登录");

class PlayerWindowForgottenSessionTest : public testing::CatalogueShellFixture {
 protected:
  void SetUp() override {
    CatalogueShellFixture::SetUp();
    notificationSocket = std::make_unique<testing::NotificationSocketPeer>(service, *catalogue);
  }
  template <class T = QWidget>
  T* child(const char* name) const {
    return root_ ? root_->window()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  QString playerError() const {
    auto* label = child<QLabel>("playerErrorMessage");
    return label ? label->text() : QString();
  }
  QString favouriteText() const {
    auto* button = child<QAbstractButton>("detailFavoriteButton");
    return button ? button->text() : QString();
  }
  bool signInOffered() const {
    auto* login = child<QAbstractButton>("permissionLoginButton");
    return login != nullptr && login->isVisibleTo(root_->window());
  }
  int unauthorizedDialogs() const {
    return int(root_->window()->findChildren<QWidget*>(QStringLiteral("unauthorizedDialog")).size());
  }
  void pressRetry() {
    auto* retry = child<QAbstractButton>("playerRetryButton");
    ASSERT_NE(retry, nullptr);
    retry->click();
  }

  // Signs the demo user in, opens one of its favourites in the player window
  // with a failed first resolution, lets the service forget the session and
  // retries: the retry's 401 clears the session and opens the window's dialog.
  void retryWithForgottenSession() {
    mainContext = contextOf(openMainWindow());
    expectValue(mainContext->preferences().set("desktop_auto_play", true));
    const testing::TokenPair tokens = saveDemoTokens(*mainContext);

    // The first resolution fails for another reason, so that the player shows its retry.
    router->setOverride("POST", parsePath,
                        testing::FakeReply::json({{"code", 404}, {"msg", "无法解析该播放地址"}}, 200));
    // A favourite of the demo user, resumed on its source for signed-in users.
    expectValue(mainContext->playerWindows().open(Json{{"vod_id", 1002},
                                                       {"vod_name", "第七盏灯塔"},
                                                       {"sourceIndex", 1},
                                                       {"sourceCode", "qingyu"},
                                                       {"episodeIndex", 0},
                                                       {"positionMs", 60000},
                                                       {"durationMs", 0}}));
    root_ = testing::openedPlayerWindowRoot();
    ASSERT_NE(root_, nullptr);
    ASSERT_TRUE(waitUntil([&] { return root_->screen()->wasLoggedIn(); }));
    ASSERT_TRUE(waitUntil([&] { return favouriteText() == QStringLiteral("已收藏"); }, testing::kWaitLimitMs));
    ASSERT_TRUE(waitUntil([&] { return !playerError().isEmpty(); }, testing::kWaitLimitMs));
    ASSERT_NE(playerError(), kSessionExpired);
    // The main window's notification socket is open: it asks the service
    // nothing more by itself, so the player window's retry meets the 401 first.
    ASSERT_TRUE(waitUntil([&] { return mainContext->notificationSocket().isOpen(); }, testing::kWaitLimitMs));

    // The service forgets the session; the retry sends the forgotten token.
    catalogue->accounts().endSession(tokens.accessToken);
    router->clearOverride("POST", parsePath);
    pressRetry();
    // The retry's resolution and the refresh it tries first: room for a loaded machine.
    ASSERT_TRUE(waitUntil([&] { return unauthorizedDialogs() == 1; }, 30000));
  }

  std::unique_ptr<testing::NotificationSocketPeer> notificationSocket;
  AppContext* mainContext = nullptr;
  const QString parsePath = QStringLiteral("/api/videos/parse-url");
  PlayerWindowApp* root_ = nullptr;
};

TEST_F(PlayerWindowForgottenSessionTest, A401OffersSignInAtOnceAndTheRetryLeadsThereToo) {
  ASSERT_NO_FATAL_FAILURE(retryWithForgottenSession());
  // The refusal reaches the player while the window's dialog about the ended
  // session is still open, not only once it is closed.
  EXPECT_TRUE(waitUntil([&] { return playerError() == kSessionExpired; }, testing::kWaitLimitMs))
      << playerError().toStdString();
  EXPECT_FALSE(root_->screen()->wasLoggedIn());
  EXPECT_EQ(favouriteText(), QStringLiteral("收藏"));
  EXPECT_TRUE(waitUntil([&] { return signInOffered(); }, testing::kWaitLimitMs));

  auto* dismiss = child<QAbstractButton>("unauthorizedDismiss");
  ASSERT_NE(dismiss, nullptr);
  dismiss->click();
  ASSERT_TRUE(waitUntil([&] { return unauthorizedDialogs() == 0; }));

  // Retried without a session: the service refuses again, and the page
  // offers the sign-in again rather than repeating the refusal alone.
  auto* close = child<QAbstractButton>("permissionCloseButton");
  ASSERT_NE(close, nullptr);
  close->click();
  ASSERT_TRUE(waitUntil([&] { return !signInOffered(); }));
  const int refusalsBefore = int(sealed.innerRequestsTo(parsePath).size());
  pressRetry();
  EXPECT_TRUE(waitUntil([&] { return signInOffered(); }, testing::kWaitLimitMs));
  EXPECT_EQ(playerError(), kSessionExpired);
  EXPECT_GT(int(sealed.innerRequestsTo(parsePath).size()), refusalsBefore);
  EXPECT_EQ(favouriteText(), QStringLiteral("收藏"));

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// No request of the player window waits for the dialog: the main window's
// next video (whose switch first saves the open page's playback) opens in time.
TEST_F(PlayerWindowForgottenSessionTest, TheMainWindowOpensAnotherVideoWhileTheDialogIsOpen) {
  ASSERT_NO_FATAL_FAILURE(retryWithForgottenSession());
  const QPointer<QWidget> page = root_->screen()->page();
  const std::string opened = testing::outcomeOf(
      mainContext->playerWindows().open(Json{{"vod_id", 1001}, {"vod_name", "雾港来信"}}));
  EXPECT_EQ(opened, "ok");
  EXPECT_TRUE(waitUntil([&] { return page.isNull(); }, testing::kWaitLimitMs));
  EXPECT_EQ(unauthorizedDialogs(), 1);

  registry().closeAll();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// After the session ended while both windows were open, each asked again
// ("登录状态已失效"); the prompts are about a session that a sign-in replaced.
class PlayerWindowSignInTest : public testing::CatalogueShellFixture {
 protected:
  PlayerWindowApp* playerRoot(int id) {
    EXPECT_TRUE(waitUntil([&] {
      return registry().engine(id) && registry().engine(id)->rootWidget();
    }));
    return qobject_cast<PlayerWindowApp*>(registry().engine(id)->rootWidget());
  }
  // (The player window itself stays hidden until the main window shows it.)
  static QWidget* openPrompt(QWidget* window) {
    for (auto* prompt : window->findChildren<QWidget*>(QStringLiteral("unauthorizedDialog"))) {
      if (prompt->isVisibleTo(window)) return prompt;
    }
    return nullptr;
  }
  // Fills the visible sign-in panel of the window with the demo account and sends it.
  static void signInOn(QWidget* window) {
    QWidget* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      for (auto* candidate : window->findChildren<QWidget*>(QStringLiteral("loginScreen"))) {
        if (candidate->isVisibleTo(window)) panel = candidate;
      }
      return panel != nullptr;
    }));
    panel->findChild<QLineEdit*>(QStringLiteral("loginUsernameField"))->setText(QStringLiteral("demo"));
    panel->findChild<QLineEdit*>(QStringLiteral("loginPasswordField"))->setText(QStringLiteral("demo123456"));
    panel->findChild<QAbstractButton*>(QStringLiteral("loginButton"))->click();
  }
};

TEST_F(PlayerWindowSignInTest, ASignInInEitherWindowEndsTheLostSessionPromptInBoth) {
  enum class Where { playerPage, mainDialog };
  for (const Where where : {Where::playerPage, Where::mainDialog}) {
    SCOPED_TRACE(where == Where::playerPage ? "player window" : "main window");
    const int main = openMainWindow();
    const int player = openPlayerWindow(false);
    PlayerWindowApp* root = playerRoot(player);
    ASSERT_NE(root, nullptr);
    PlayerWindowScreen* screen = root->screen();
    AppContext* mainContext = contextOf(main);
    QWidget* mainWindow = rootOf(main)->window();

    // Signed in once, then the session ended: each window asks for a new sign-in.
    const testing::TokenPair tokens = saveDemoTokens(*mainContext);
    ASSERT_TRUE(waitUntil([&] { return screen->wasLoggedIn(); }));
    EXPECT_TRUE(expectValue(mainContext->auth().clearTokensIfMatch(tokens.accessToken)));
    platform::fireAndForget(mainContext->api().notifyUnauthorized(), QStringLiteral("main 401"));
    platform::fireAndForget(screen->handleUnauthorized(), QStringLiteral("player 401"));
    ASSERT_TRUE(waitUntil([&] { return openPrompt(mainWindow) && openPrompt(root); }));

    if (where == Where::playerPage) {
      // The player window's sign-in page (its "去登录"); the main window's prompt stays up meanwhile.
      platform::fireAndForget(screen->openLogin(), QStringLiteral("player sign-in"));
      ASSERT_NO_FATAL_FAILURE(signInOn(root));
    } else {
      // "重新登录" closes the main window's own prompt and opens its sign-in dialog.
      openPrompt(mainWindow)->findChild<QAbstractButton*>(QStringLiteral("unauthorizedRelogin"))->click();
      ASSERT_NO_FATAL_FAILURE(signInOn(mainWindow));
    }
    EXPECT_TRUE(waitUntil([&] { return mainContext->auth().isLoggedIn(); }));
    EXPECT_TRUE(waitUntil([&] { return !openPrompt(mainWindow) && !openPrompt(root); }));
    EXPECT_EQ(openPrompt(mainWindow), nullptr);
    EXPECT_EQ(openPrompt(root), nullptr);

    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace vorn
