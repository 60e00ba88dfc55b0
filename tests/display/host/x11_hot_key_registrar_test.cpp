// The boss key's global hot key on the Xvfb display, pressed with xdotool.
#include "host/linux/x11_hot_key_registrar.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QKeyEvent>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <cstdlib>

#include "host/common/boss_key_host.h"
#include "platform/core/json.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_call_error.h"
#include "platform/engine/method_channel.h"
#include "support/task_outcome.h"

namespace vorn::host {
namespace {

constexpr int kCtrlAlt = 0x4003;

class X11HotKeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
      GTEST_SKIP() << "needs the X11 display";
    }
    registrar = X11HotKeyRegistrar::forApplication([this] { ++presses; });
  }

  static void xdotool(const QStringList& arguments) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
  }
  // The presses that arrive within `milliseconds`.
  int pressesWithin(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    return std::exchange(presses, 0);
  }

  std::unique_ptr<X11HotKeyRegistrar> registrar;
  int presses = 0;
};

TEST_F(X11HotKeyTest, OnePressPerPhysicalPressWhateverTheLocks) {
  ASSERT_TRUE(registrar->registerHotKey(kCtrlAlt, 'K'));
  xdotool({"key", "ctrl+alt+k"});
  EXPECT_EQ(pressesWithin(300), 1);

  for (const char* lock : {"Num_Lock", "Caps_Lock"}) {
    SCOPED_TRACE(lock);
    xdotool({"key", lock});
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_EQ(pressesWithin(300), 1);
    xdotool({"key", lock});
  }

  xdotool({"keydown", "ctrl+alt+k"});
  EXPECT_EQ(pressesWithin(1000), 1);
  xdotool({"keyup", "ctrl+alt+k"});
  EXPECT_EQ(pressesWithin(100), 0);
  xdotool({"key", "alt+k"});
  EXPECT_EQ(pressesWithin(200), 0);
}

// The usual case: the key is pressed while the program's own window has the
// focus. The press and its release still come to the hot key, every time.
TEST_F(X11HotKeyTest, TheProgramsOwnFocusedWindowGetsNeitherThePressNorTheRelease) {
  class KCounter : public QWidget {
   public:
    int kEvents = 0;

   protected:
    void keyPressEvent(QKeyEvent* event) override { kEvents += event->key() == Qt::Key_K; }
    void keyReleaseEvent(QKeyEvent* event) override { kEvents += event->key() == Qt::Key_K; }
  } window;
  window.resize(200, 100);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ASSERT_TRUE(registrar->registerHotKey(kCtrlAlt, 'K'));
  for (int round = 0; round < 2; ++round) {
    xdotool({"key", "ctrl+alt+k"});
    EXPECT_EQ(pressesWithin(300), 1) << "round " << round;
  }
  EXPECT_EQ(window.kEvents, 0);
  // K without the modifiers is the window's.
  xdotool({"key", "k"});
  EXPECT_EQ(pressesWithin(300), 0);
  EXPECT_EQ(window.kEvents, 2);
}

TEST_F(X11HotKeyTest, AfterAChangeTheOldKeyIsFree) {
  ASSERT_TRUE(registrar->registerHotKey(kCtrlAlt, 'K'));
  registrar->unregisterHotKey();
  ASSERT_TRUE(registrar->registerHotKey(0x4001, 'Q'));
  xdotool({"key", "ctrl+alt+k"});
  EXPECT_EQ(pressesWithin(300), 0);
  xdotool({"key", "alt+q"});
  EXPECT_EQ(pressesWithin(300), 1);
}

TEST_F(X11HotKeyTest, AKeyGrabbedByAnotherClientIsRefused) {
  ASSERT_TRUE(registrar->registerHotKey(0x4001, 'Q'));
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  X11HotKeyRegistrar otherClient(other, xcb_setup_roots_iterator(xcb_get_setup(other)).data->root,
                                 nullptr);
  ASSERT_TRUE(otherClient.registerHotKey(kCtrlAlt, 'L'));
  registrar->unregisterHotKey();
  EXPECT_FALSE(registrar->registerHotKey(kCtrlAlt, 'L'));
  ASSERT_TRUE(registrar->registerHotKey(0x4001, 'Q'));
  xdotool({"key", "alt+q"});
  EXPECT_EQ(pressesWithin(300), 1);
  otherClient.unregisterHotKey();
  xcb_disconnect(other);
}

// The same through the host's channel: the application hears
// "registration_failed", and Alt+Q, registered at open, still reports presses.
TEST_F(X11HotKeyTest, AKeyTakenByAnotherClientFailsSetHotkeyAndAltQStillPresses) {
  registrar.reset();
  xcb_connection_t* other = xcb_connect(nullptr, nullptr);
  ASSERT_EQ(xcb_connection_has_error(other), 0);
  X11HotKeyRegistrar otherClient(other, xcb_setup_roots_iterator(xcb_get_setup(other)).data->root,
                                 nullptr);
  ASSERT_TRUE(otherClient.registerHotKey(kCtrlAlt, 'L'));
  {
    QWidget window;
    auto* engine = new platform::Engine(1, QString(), &window);
    auto* host = new BossKeyHost(engine, [](std::function<void()> onPress) {
      return std::unique_ptr<HotKeyRegistrar>(X11HotKeyRegistrar::forApplication(std::move(onPress)));
    });
    auto* channel = new platform::MethodChannel(QStringLiteral("vorn/boss_key"), engine);
    host->serve(channel);
    channel->setAppHandler([this](const platform::MethodCall& call) -> QCoro::Task<Json> {
      if (call.method == "hotkeyPressed") ++presses;
      co_return Json();
    });

    const auto outcome = testing::waitForOutcome(
        channel->invokeHost("setHotkey", Json{{"modifiers", 3}, {"virtualKey", 0x4C}}));
    std::string failure = "none";
    try {
      if (outcome.error) std::rethrow_exception(outcome.error);
    } catch (const platform::MethodCallError& error) {
      failure = error.code();
    }
    EXPECT_EQ(failure, "registration_failed");
    EXPECT_TRUE(host->bossKey().registered());
    xdotool({"key", "alt+q"});
    EXPECT_EQ(pressesWithin(300), 1);
  }
  otherClient.unregisterHotKey();
  xcb_disconnect(other);
}

TEST_F(X11HotKeyTest, KeysAndBitsItCannotMapAreRefused) {
  EXPECT_FALSE(registrar->registerHotKey(0x4003, 0x5B));
  EXPECT_FALSE(registrar->registerHotKey(0x4013, 'K'));
  EXPECT_TRUE(registrar->registerHotKey(0x4003, 'K'));
}

}  // namespace
}  // namespace vorn::host
