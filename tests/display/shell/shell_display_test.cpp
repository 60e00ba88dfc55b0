// The real main window on a display: nothing maps QtWebEngine before a page
// is shown, and the web view, once loaded, keeps pages away from cookies and
// local files.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/features/shell/zelk_desktop_app.h"
#include "app/startup.h"
#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/webview/web_view.h"
#include "platform/windows/window_registry.h"
#include "support/fake_service.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::FakeReply;

bool isMapped(const char* name) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

class ShellDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen());
    // The web engine's sandbox refuses root; software rendering on Xvfb.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    qputenv("VORN_APP_SUPPORT_DIR", support.path().toUtf8());
    qputenv("VORN_CONFIG_URL", service.configUrl().toUtf8());
  }
  void TearDown() override {
    platform::WindowRegistry::instance().closeAll();
    platform::WindowRegistry::instance().setEngineStarter(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("VORN_APP_SUPPORT_DIR");
    qunsetenv("VORN_CONFIG_URL");
  }

  testing::FakeService service;
  QTemporaryDir support;
};

TEST_F(ShellDisplayTest, TheWebEngineIsMappedOnlyWhenTheFirstPageIsShownAndKeepsNoCookies) {
  auto& registry = platform::WindowRegistry::instance();
  registry.setEngineStarter([](platform::Engine* engine) {
    StartupOptions options;  // the desktop's own tray, web view and displays
    options.platform.exitProcess = [](int) {};
    startApplication(engine, std::move(options));
  });
  const int main = registry.createWindow(QString());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* root = qobject_cast<ZelkDesktopApp*>(registry.engine(main)->rootWidget());
        return root && registry.window(main)->isVisible();
      }, testing::kWaitLimitMs));
  QTest::qWait(100);
  EXPECT_FALSE(isMapped("libQt6WebEngineCore"));
  EXPECT_FALSE(platform::isWebEngineLoaded());

  service.setReply("GET", QStringLiteral("/page"),
                   FakeReply::text("<html><body>页面</body></html>", 200, "text/html; charset=utf-8")
                       .withHeader("Set-Cookie", "session=secret; Path=/"));
  service.setReply("GET", QStringLiteral("/second"),
                   FakeReply::text("<html><body>second</body></html>", 200, "text/html"));
  QWidget host;
  host.resize(800, 600);
  host.show();
  std::unique_ptr<platform::WebView> view = platform::createSystemWebView(&host);
  EXPECT_TRUE(platform::isWebEngineLoaded());
  EXPECT_TRUE(isMapped("libQt6WebEngineCore"));
  view->widget()->resize(host.size());
  view->widget()->show();

  testing::expectValue(view->load(QUrl(service.url("/page"))));
  testing::expectValue(view->load(QUrl(service.url("/second"))));
  const auto second = service.requestsTo(QStringLiteral("/second"));
  ASSERT_FALSE(second.isEmpty());
  for (const auto& [name, value] : second.back().headers) {
    EXPECT_NE(name.toLower(), "cookie") << value.toStdString();
    EXPECT_NE(name.toLower(), "authorization");
  }
  // Local files never load.
  testing::expectFailure<platform::Error>(view->load(QUrl(QStringLiteral("file:///etc/hostname"))),
                                          "页面加载失败");
  EXPECT_EQ(view->url(), QUrl(service.url("/second")));
}

}  // namespace
}  // namespace vorn
