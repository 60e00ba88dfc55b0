// The preference and session services of each window's application instance.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/app_context.h"
#include "app/services/auth_service.h"
#include "app/services/desktop_preferences.h"
#include "app/services/shared_preferences.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_registry.h"
#include "support/task_outcome.h"

extern "C" void vorn_app_main(vorn::platform::Engine* engine, int argc, const char* const* argv);

namespace vorn {
namespace {

using platform::WindowRegistry;
using testing::expectValue;

class AppContextServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSupportDir_ = qgetenv("VORN_APP_SUPPORT_DIR");
    qputenv("VORN_APP_SUPPORT_DIR", supportDir_.path().toUtf8());
    registry().setEngineStarter(
        [](platform::Engine* engine) { vorn_app_main(engine, 0, nullptr); });
  }
  void TearDown() override {
    registry().closeAll();
    registry().setEngineStarter(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (previousSupportDir_.isNull()) {
      qunsetenv("VORN_APP_SUPPORT_DIR");
    } else {
      qputenv("VORN_APP_SUPPORT_DIR", previousSupportDir_);
    }
  }
  static WindowRegistry& registry() { return WindowRegistry::instance(); }
  static AppContext* contextOf(int windowId) {
    return registry().engine(windowId)->findChild<AppContext*>(QString(),
                                                               Qt::FindDirectChildrenOnly);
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

}  // namespace
}  // namespace vorn
