// The preference and session services of each window's application instance.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include "app/app_windows_fixture.h"
#include "app/controllers/notification_controller.h"
#include "app/services/notifications/notification_ws_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/services/session/auth_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::expectValue;

// The application support folder is a fresh temporary one for each test.
class AppContextServicesTest : public testing::AppWindowsFixture {
 protected:
  void SetUp() override {
    previousSupportDir_ = qgetenv("VORN_APP_SUPPORT_DIR");
    qputenv("VORN_APP_SUPPORT_DIR", supportDir_.path().toUtf8());
    AppWindowsFixture::SetUp();
  }
  void TearDown() override {
    AppWindowsFixture::TearDown();
    if (previousSupportDir_.isNull()) {
      qunsetenv("VORN_APP_SUPPORT_DIR");
    } else {
      qputenv("VORN_APP_SUPPORT_DIR", previousSupportDir_);
    }
  }

  QTemporaryDir supportDir_;
  QByteArray previousSupportDir_;
};

TEST_F(AppContextServicesTest, TheMainWindowOwnsTheStoreAndThePlayerWindowRelays) {
  const int main = registry().createWindow(QString());
  const int player = registry().createWindow(QStringLiteral(R"({"businessId":"player_window"})"));
  AppContext* mainContext = contextOf(main);
  AppContext* playerContext = contextOf(player);
  ASSERT_NE(mainContext, nullptr);
  ASSERT_NE(playerContext, nullptr);

  EXPECT_FALSE(mainContext->preferences().playerWindowMode());
  EXPECT_TRUE(playerContext->preferences().playerWindowMode());
  EXPECT_EQ(mainContext->folders().applicationSupport, supportDir_.path());
  EXPECT_EQ(mainContext->auth().tokenLockPath(), supportDir_.filePath("auth_tokens.lock"));
  EXPECT_EQ(playerContext->auth().tokenLockPath(), mainContext->auth().tokenLockPath());

  expectValue(mainContext->auth().init());
  expectValue(mainContext->auth().saveTokens("access", "refresh"));
  EXPECT_TRUE(mainContext->auth().isLoggedIn());
  EXPECT_TRUE(QFileInfo::exists(supportDir_.filePath("preferences.json")));
  EXPECT_TRUE(mainContext->auth().isSessionCurrent(mainContext->auth().currentSession()));
  EXPECT_FALSE(playerContext->auth().isLoggedIn());
}

TEST_F(AppContextServicesTest, TheSessionStartsAndStopsTheWindowsBackgroundWork) {
  AppContext* context = contextOf(registry().createWindow(QString()));
  ASSERT_NE(context, nullptr);
  NotificationWsService& socket = context->notificationSocket();
  expectValue(context->auth().init());
  expectValue(context->auth().saveTokens("access", "refresh"));

  // The socket is told to connect (without a configuration it keeps trying);
  // the periodic sync runs.
  expectValue(socket.disconnect());
  context->auth().startBackgroundServices();
  EXPECT_FALSE(socket.isStopped());
  EXPECT_TRUE(context->cloudSync().periodicSyncRunning());
  EXPECT_TRUE(context->notificationController().counts().empty());

  // Clearing the credentials in this window stops both.
  EXPECT_TRUE(expectValue(context->auth().clearTokensIfMatch("access")));
  EXPECT_FALSE(context->cloudSync().periodicSyncRunning());
  EXPECT_TRUE(socket.isStopped());
}

}  // namespace
}  // namespace vorn
