// The boss key from the key press to the windows, on the Xvfb display: the
// host's main window with its X11 hot key and the real application (its entry
// routine, as the loader hands it to the host), a player window opened by the
// main window, and xdotool pressing the keys.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "app/app_context.h"
#include "app/features/shell/zelk_desktop_app.h"
#include "app/services/windows/player_window_service.h"
#include "host/common/boss_key_host.h"
#include "host/common/host_window.h"
#include "host/linux/x11_hot_key_registrar.h"
#include "platform/async/fire_and_forget.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_registry.h"
#include "support/fake_service.h"

extern "C" void vorn_app_main(vorn::platform::Engine* engine, int argc, const char* const* argv);

namespace vorn {
namespace {

using platform::WindowRegistry;

constexpr int kBossKeyEndToEndLimitMs = 20000;

class BossKeyEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      GTEST_SKIP() << "needs the X11 display";
    }
    ASSERT_TRUE(service.listen());
    qputenv("VORN_APP_SUPPORT_DIR", support.path().toUtf8());
    qputenv("VORN_CONFIG_URL", service.configUrl().toUtf8());
  }
  void TearDown() override {
    WindowRegistry::instance().closeAll();
    WindowRegistry::instance().setEngineStarter(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("VORN_APP_SUPPORT_DIR");
    qunsetenv("VORN_CONFIG_URL");
  }

  // The store as an earlier run left it: the boss key changed to Ctrl+Alt+K.
  void storeCtrlAltK() {
    QFile store(QDir(support.path()).filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(
        R"({"desktop_boss_key":"{\"modifiers\":3,\"virtualKey\":75,\"label\":\"Ctrl+Alt+K\"}"})");
  }

  static bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kBossKeyEndToEndLimitMs);
  }
  static void xdotoolKey(const char* keys) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                {QStringLiteral("key"), QString::fromLatin1(keys)}),
              0)
        << keys;
  }

  testing::FakeService service;
  QTemporaryDir support;
};

TEST_F(BossKeyEndToEndTest, TheStoredKeyHidesBothWindowsAndRestoresMainThenPlayer) {
  storeCtrlAltK();
  auto& registry = WindowRegistry::instance();
  const int mainId = host::startMainWindow(&vorn_app_main, {}, [](std::function<void()> onPress) {
    return std::unique_ptr<host::HotKeyRegistrar>(
        host::X11HotKeyRegistrar::forApplication(std::move(onPress)));
  });
  platform::Engine* engine = registry.engine(mainId);
  ASSERT_NE(engine, nullptr);
  auto* bossKeyHost = engine->findChild<host::BossKeyHost*>();
  ASSERT_NE(bossKeyHost, nullptr);
  const auto root = [&] { return qobject_cast<ZelkDesktopApp*>(engine->rootWidget()); };
  ASSERT_TRUE(waitFor([&] { return root() && registry.window(mainId)->isVisible(); }));
  // The stored shortcut replaces Alt+Q once the application has read it.
  ASSERT_TRUE(waitFor([&] {
    const host::BossHotKey& key = bossKeyHost->bossKey();
    return key.registered() && key.modifiers() == 3 && key.virtualKey() == 0x4B;
  }));

  auto* context = engine->findChild<AppContext*>(QString(), Qt::FindDirectChildrenOnly);
  ASSERT_NE(context, nullptr);
  platform::fireAndForget(context->playerWindows().open(Json{{"vod_id", "42"}}), QString());
  int playerId = 0;
  ASSERT_TRUE(waitFor([&] {
    for (const platform::WindowInfo& window : registry.windows()) {
      if (window.id != mainId) playerId = window.id;
    }
    return playerId != 0 && registry.window(playerId)->isVisible();
  }));
  QWidget* mainWindow = registry.window(mainId);
  QWidget* playerWindow = registry.window(playerId);
  ASSERT_NE(root()->tray(), nullptr);

  xdotoolKey("ctrl+alt+k");
  ASSERT_TRUE(waitFor([&] {
    return !mainWindow->isVisible() && !playerWindow->isVisible() && root()->tray() == nullptr;
  })) << "main visible " << mainWindow->isVisible() << ", player visible " << playerWindow->isVisible();

  // Which window took the focus, in order (a window's native handle may be
  // new after it left the task bar and came back).
  QStringList focused;
  const auto connection = QObject::connect(
      qApp, &QGuiApplication::focusWindowChanged, qApp, [&](QWindow* window) {
        if (window && window == mainWindow->windowHandle()) focused << QStringLiteral("main");
        if (window && window == playerWindow->windowHandle()) focused << QStringLiteral("player");
      });
  xdotoolKey("ctrl+alt+k");
  EXPECT_TRUE(waitFor([&] {
    return mainWindow->isVisible() && playerWindow->isVisible() && root()->tray() != nullptr &&
           !focused.isEmpty() && focused.last() == QStringLiteral("player");
  })) << focused.join(' ').toStdString();
  EXPECT_TRUE(focused.contains(QStringLiteral("main"))) << focused.join(' ').toStdString();
  QObject::disconnect(connection);

  // Alt+Q was given up for the stored shortcut: it toggles nothing.
  xdotoolKey("alt+q");
  QTest::qWait(500);
  EXPECT_TRUE(mainWindow->isVisible());
  EXPECT_TRUE(playerWindow->isVisible());
  EXPECT_NE(root()->tray(), nullptr);
}

}  // namespace
}  // namespace vorn
