#include "platform/media/system_display_awake.h"

#include <gtest/gtest.h>

#include <QTest>

#include "support/media/private_session_bus.h"
#include "support/wait_limit.h"

namespace vorn::platform {
namespace {

using testing::PrivateSessionBus;

TEST(SystemDisplayAwakeTest, EachHoldInhibitsTheScreenSaverUntilItEnds) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.serveScreenSaver());
  auto awake = std::make_shared<SystemDisplayAwake>(QStringLiteral("vorn"), bus.address());

  auto first = awake->hold(QStringLiteral("Playing video"));
  auto second = awake->hold(QStringLiteral("Playing preview"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.inhibitions().size() == 2; }, testing::kWaitLimitMs));
  EXPECT_EQ(bus.calls().first(), QStringLiteral("Inhibit vorn: Playing video"));

  first.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.inhibitions().size() == 1; }, testing::kWaitLimitMs));
  EXPECT_EQ(bus.inhibitions().first(), QStringLiteral("Playing preview"));
  second.reset();
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.inhibitions().isEmpty(); }, testing::kWaitLimitMs));
}

TEST(SystemDisplayAwakeTest, AHoldEndedBeforeTheServiceAnsweredIsStillUndone) {
  PrivateSessionBus bus;
  ASSERT_TRUE(bus.serveScreenSaver());
  auto awake = std::make_shared<SystemDisplayAwake>(QStringLiteral("vorn"), bus.address());

  awake->hold(QStringLiteral("Playing video")).reset();  // gone before the reply
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.calls().size() == 2; }, testing::kWaitLimitMs));
  EXPECT_TRUE(bus.calls().last().startsWith(QStringLiteral("UnInhibit")));
  EXPECT_TRUE(bus.inhibitions().isEmpty());
}

TEST(SystemDisplayAwakeTest, WithoutTheServiceAHoldDoesNothing) {
  PrivateSessionBus bus;  // no screen saver on it yet
  ASSERT_TRUE(bus.isRunning());
  auto awake = std::make_shared<SystemDisplayAwake>(QStringLiteral("vorn"), bus.address());
  auto hold = awake->hold(QStringLiteral("Playing video"));
  QTest::qWait(200);  // the bus refuses the call: nobody serves the name

  // A screen saver that comes later sees neither that hold nor its end...
  ASSERT_TRUE(bus.serveScreenSaver());
  hold.reset();
  QTest::qWait(200);
  EXPECT_TRUE(bus.calls().isEmpty());

  // ...and the next hold reaches it.
  auto next = awake->hold(QStringLiteral("Playing preview"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return bus.inhibitions().size() == 1; }, testing::kWaitLimitMs));
  EXPECT_EQ(bus.calls(), QStringList{QStringLiteral("Inhibit vorn: Playing preview")});
}

}  // namespace
}  // namespace vorn::platform
