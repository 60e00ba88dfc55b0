// The real entry routine run on two windows of the registry: each window gets
// its own application instance.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "app/app_windows_fixture.h"

namespace vorn {
namespace {

using AppWindowsTest = testing::AppWindowsFixture;

TEST_F(AppWindowsTest, EachWindowRunsItsOwnInstanceWithItsRole) {
  const QString playerLaunchText = QStringLiteral(
      R"({"businessId":"player_window","video":{"vod_id":"42"},"bounds":{"left":0.0,"top":0.0,"width":1440.0,"height":900.0}})");
  const int main = registry().createWindow(QString());
  const int player = registry().createWindow(playerLaunchText);

  AppContext* mainContext = contextOf(main);
  AppContext* playerContext = contextOf(player);
  ASSERT_NE(mainContext, nullptr);
  ASSERT_NE(playerContext, nullptr);
  EXPECT_NE(mainContext, playerContext);

  EXPECT_EQ(mainContext->role(), WindowRole::main);
  EXPECT_EQ(mainContext->windowId(), main);
  EXPECT_EQ(playerContext->role(), WindowRole::player);
  EXPECT_EQ(playerContext->windowId(), player);
  EXPECT_EQ(playerContext->launchText(), playerLaunchText);
  ASSERT_NE(rootOf(main), nullptr);
  ASSERT_NE(rootOf(player), nullptr);
  EXPECT_EQ(rootOf(main)->objectName(), "zelkDesktopApp");
  EXPECT_EQ(rootOf(player)->objectName(), "playerWindowRoot");
}

TEST_F(AppWindowsTest, ClosingTheWindowEndsItsInstanceOnly) {
  const int main = registry().createWindow(QString());
  const int player = registry().createWindow(QStringLiteral(R"({"businessId":"player_window"})"));
  QPointer<AppContext> mainContext = contextOf(main);
  QPointer<AppContext> playerContext = contextOf(player);

  registry().window(player)->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_TRUE(playerContext.isNull());
  EXPECT_FALSE(mainContext.isNull());
  ASSERT_EQ(registry().windows().size(), 1u);
  EXPECT_EQ(registry().windows().front().id, main);
}

}  // namespace
}  // namespace vorn
