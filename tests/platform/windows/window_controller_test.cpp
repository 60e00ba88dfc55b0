// Window operations on a registered top-level window (offscreen platform).
#include "platform/windows/window_controller.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <memory>
#include <string>
#include <vector>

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

// A frame that records what reaches it and can change state as the user
// would at the frame.
class RecordingFrame final : public WindowFrame {
 public:
  void minimize() override { calls.push_back("minimize"); }
  void maximize() override { calls.push_back("maximize"); }
  void restore() override { calls.push_back("restore"); }
  void setFullScreen(bool on) override { fullScreen = on; }
  bool isMinimized() const override { return false; }
  bool isMaximized() const override { return false; }
  bool isFullScreen() const override { return fullScreen; }
  void setTitleBarHidden(bool hidden) override { titleBarHidden = hidden; }
  void setMinimumSize(const QSize& size) override { minimumSize = size; }
  void setSize(const QSize& size) override { frameBounds.setSize(size); }
  void center() override { calls.push_back("center"); }
  QRect bounds() const override { return frameBounds; }
  void setBounds(const QRect& bounds) override { frameBounds = bounds; }
  void startDrag() override { calls.push_back("drag"); }
  void setSkipTaskbar(bool skip) override { skipping = skip; }
  bool isSkippingTaskbar() const override { return skipping; }
  void changeStateAtTheFrame() { notifyStateChanged(); }

  std::vector<std::string> calls;
  bool fullScreen = false;
  bool titleBarHidden = false;
  bool skipping = false;
  QSize minimumSize;
  QRect frameBounds{10, 20, 300, 200};
};

TEST_F(WindowControllerTest, AHostFrameTakesEarlierRequestsAndTheFrameOperations) {
  QWidget* widget = registry().window(id);
  controller->setTitleBarHidden(true);
  controller->setMinimumSize(QSize(800, 500));
  controller->setSize(QSize(1000, 700));
  controller->center();
  auto frame = std::make_shared<RecordingFrame>();

  controller->setFrame(frame);

  EXPECT_TRUE(frame->titleBarHidden);
  EXPECT_EQ(frame->minimumSize, QSize(800, 500));
  EXPECT_EQ(frame->frameBounds.size(), QSize(1000, 700));
  EXPECT_EQ(frame->calls, std::vector<std::string>{"center"});

  const QRect widgetGeometry = widget->geometry();
  controller->setBounds(QRect(40, 50, 900, 600));
  controller->setFullScreen(true);
  controller->setSkipTaskbar(true);
  controller->minimize();
  controller->startDrag();
  EXPECT_EQ(controller->bounds(), QRect(40, 50, 900, 600));
  EXPECT_TRUE(controller->isFullScreen());
  EXPECT_TRUE(controller->isSkippingTaskbar());
  EXPECT_EQ(frame->calls, (std::vector<std::string>{"center", "minimize", "drag"}));
  // The widget is the frame's content: none of it moved or changed the widget.
  EXPECT_EQ(widget->geometry(), widgetGeometry);
  EXPECT_FALSE(widget->isFullScreen());
  EXPECT_NE(widget->windowType(), Qt::Tool);

  QSignalSpy stateChanges(controller, &WindowController::stateChanged);
  frame->changeStateAtTheFrame();
  EXPECT_EQ(stateChanges.count(), 1);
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
