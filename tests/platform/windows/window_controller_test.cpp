// Window operations on a registered top-level window (offscreen platform).
#include "platform/windows/window_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include "platform/windows/display_info.h"
#include "platform/windows/registry_windows_fixture.h"

namespace vorn::platform {
namespace {

// A root widget that notes whether the application's services were still
// there when it was destroyed.
class RootWidget : public QWidget {
 public:
  RootWidget(QObject* service, bool* serviceAliveAtDestruction)
      : service_(service), serviceAliveAtDestruction_(serviceAliveAtDestruction) {}
  ~RootWidget() override { *serviceAliveAtDestruction_ = !service_.isNull(); }

 private:
  QPointer<QObject> service_;
  bool* serviceAliveAtDestruction_;
};

class WindowControllerTest : public testing::RegistryWindowsFixture {
 protected:
  void SetUp() override {
    RegistryWindowsFixture::SetUp();
    id = registry().createWindow(QString());
    engine = registry().engine(id);
    controller = engine->windowController();
  }

  int id = 0;
  QPointer<Engine> engine;
  WindowController* controller = nullptr;
};

TEST_F(WindowControllerTest, PreventedCloseAsksTheApplicationAndKeepsTheWindow) {
  QSignalSpy requests(controller, &WindowController::closeRequested);
  controller->setPreventClose(true);

  controller->close();
  EXPECT_FALSE(registry().window(id)->close());
  drainEvents();

  EXPECT_EQ(requests.count(), 2);
  ASSERT_FALSE(engine.isNull());
  EXPECT_EQ(registry().windows().size(), 1u);
}

TEST_F(WindowControllerTest, DestroyEndsTheWindowScreensFirstThenServices) {
  controller->setPreventClose(true);
  QPointer<QObject> service = new QObject(engine);
  bool serviceAliveAtRootDestruction = false;
  engine->setRootWidget(new RootWidget(service, &serviceAliveAtRootDestruction));
  QSignalSpy requests(controller, &WindowController::closeRequested);

  controller->destroy();
  EXPECT_TRUE(registry().windows().empty());
  EXPECT_EQ(registry().engine(id), nullptr);
  drainEvents();

  EXPECT_EQ(requests.count(), 0);
  EXPECT_TRUE(engine.isNull());
  EXPECT_TRUE(service.isNull());
  EXPECT_TRUE(serviceAliveAtRootDestruction);
}

TEST_F(WindowControllerTest, CloseAllAlsoEndsAWindowClosedButNotYetDeleted) {
  controller->close();
  ASSERT_TRUE(registry().windows().empty());
  ASSERT_FALSE(engine.isNull()) << "Qt deletes a closed window later";

  registry().closeAll();
  EXPECT_TRUE(engine.isNull());
}

TEST_F(WindowControllerTest, LeavingTheTaskbarKeepsTheWindowShownAndPlaced) {
  controller->setBounds(QRect(40, 50, 320, 240));
  controller->show();
  ASSERT_TRUE(controller->isVisible());

  controller->setSkipTaskbar(true);
  EXPECT_TRUE(controller->isSkippingTaskbar());
  EXPECT_TRUE(controller->isVisible());
  EXPECT_EQ(controller->bounds(), QRect(40, 50, 320, 240));

  controller->setSkipTaskbar(false);
  EXPECT_FALSE(controller->isSkippingTaskbar());
  EXPECT_TRUE(registry().window(id)->isWindow());
  EXPECT_TRUE(controller->isVisible());
  EXPECT_EQ(controller->bounds(), QRect(40, 50, 320, 240));

  controller->hide();
  controller->setTitleBarHidden(true);
  EXPECT_FALSE(controller->isVisible()) << "a hidden window stays hidden";
  EXPECT_TRUE(registry().window(id)->windowFlags().testFlag(Qt::FramelessWindowHint));
}

TEST_F(WindowControllerTest, SizeMinimumTitleAndCentring) {
  controller->setTitle(QStringLiteral("澜屿视频 - 播放"));
  controller->setMinimumSize(QSize(300, 200));
  controller->setSize(QSize(100, 100));
  controller->show();

  EXPECT_EQ(controller->title(), QStringLiteral("澜屿视频 - 播放"));
  EXPECT_EQ(controller->bounds().size(), QSize(300, 200));

  controller->center();
  const auto all = displays();
  ASSERT_FALSE(all.empty());
  const QPoint middle = controller->window()->frameGeometry().center();
  const QPoint workAreaMiddle = all.front().workArea.center();
  EXPECT_LE((middle - workAreaMiddle).manhattanLength(), 2);
}

TEST_F(WindowControllerTest, FullScreenOnAndOff) {
  QSignalSpy changes(controller, &WindowController::stateChanged);
  controller->show();
  controller->setFullScreen(true);
  EXPECT_TRUE(controller->isFullScreen());
  controller->setFullScreen(false);
  EXPECT_FALSE(controller->isFullScreen());
  EXPECT_TRUE(controller->isVisible());
  EXPECT_GE(changes.count(), 2);
}

TEST(DisplayInfoTest, DisplaysHaveOnePrimaryAndWorkAreasInsideThem) {
  const auto all = displays();
  ASSERT_FALSE(all.empty());
  int primaries = 0;
  for (const auto& display : all) {
    primaries += display.primary ? 1 : 0;
    EXPECT_TRUE(display.geometry.contains(display.workArea)) << display.name.toStdString();
    EXPECT_GT(display.scaleFactor, 0);
  }
  EXPECT_EQ(primaries, 1);
}

}  // namespace
}  // namespace vorn::platform
