// Full screen, the pointer and keyboard focus of the player component, driven
// by real mouse events in a window on the test display over a fake engine
// player and a hand-moved clock.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>

#include "app/features/player/player_layers.h"
#include "app/features/player/player_test_support.h"
#include "platform/media/controls/control_button.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/video_view.h"
#include "platform/windows/window_controller.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;

class VideoPlayerFullscreenDisplayTest : public ::testing::Test,
                                         public testing::PlayerEnvironmentFixture {
 protected:
  void SetUp() override {
    window.resize(640, 400);
    new QVBoxLayout(&window);
    search = new QLineEdit(&window);
    search->setObjectName(QStringLiteral("search"));
    window.layout()->addWidget(search);
    windowController = new platform::WindowController(&window, &window);
    environment.windowController = windowController;
    VideoPlayerParameters p;
    p.url = QStringLiteral("https://site.test/play/a");
    p.sourceCode = QStringLiteral("src1");
    p.autoPlay = true;
    p.title = QStringLiteral("第 1 集");
    widget = new VideoPlayerWidget(std::move(p), environment);
    window.layout()->addWidget(widget);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    settle();
    layers = widget->findChild<PlayerLayers*>();
    ASSERT_TRUE(layers);
  }
  void TearDown() override {
    delete widget;
    settle();
  }
  static void settle() { testing::ManualPlayerClock::settle(); }
  // A pointer movement over the picture, delivered at once (the display's own
  // pointer events arrive whenever the server sends them).
  void movePointer(QPoint at) {
    QWidget* target = picture()->childAt(at);
    if (!target) target = picture();
    const QPointF local = target->mapFrom(picture(), at);
    QMouseEvent move(QEvent::MouseMove, local, target->mapToGlobal(local), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    settle();
  }
  bool windowFullScreen() const {
    return windowController->isFullScreen() || (window.windowState() & Qt::WindowFullScreen);
  }
  // The middle of the picture, where the controls take the pointer.
  QWidget* picture() const { return widget->controls(); }
  QPoint middle() const { return picture()->rect().center(); }
  platform::ControlButton* fullscreenButton() const {
    for (auto* button : widget->controls()->bar()->findChildren<platform::ControlButton*>()) {
      const auto icon = button->controlIcon();
      if (icon == platform::ControlIcon::Fullscreen || icon == platform::ControlIcon::FullscreenExit) {
        return button;
      }
    }
    return nullptr;
  }
  // The focus is given back on the hand-moved clock: the tasks run on while it moves.
  void toggleFullscreen() {
    QCoro::Task<void> toggling = widget->toggleFullscreen();
    clock->advance(200ms);
  }
  void leaveFullscreen() {
    QCoro::Task<void> leaving = widget->exitFullscreen();
    clock->advance(200ms);
    ASSERT_FALSE(widget->isPlayerFullscreen());
  }

  QWidget window;
  QLineEdit* search = nullptr;
  platform::WindowController* windowController = nullptr;
  VideoPlayerWidget* widget = nullptr;
  PlayerLayers* layers = nullptr;
};

TEST_F(VideoPlayerFullscreenDisplayTest, DoubleClickFAndTheButtonOpenThePageAndTheWindowsFullScreen) {
  QTest::mouseDClick(picture(), Qt::LeftButton, {}, middle());
  clock->advance(200ms);
  EXPECT_TRUE(widget->isPlayerFullscreen());
  EXPECT_TRUE(windowFullScreen());
  leaveFullscreen();
  EXPECT_FALSE(windowFullScreen());

  widget->videoView()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_F);
  clock->advance(200ms);
  EXPECT_TRUE(widget->isPlayerFullscreen());
  EXPECT_TRUE(windowFullScreen());
  leaveFullscreen();

  widget->controls()->setFocus();
  QTest::mouseMove(picture(), middle());  // the bar shows
  settle();
  platform::ControlButton* button = fullscreenButton();
  ASSERT_TRUE(button);
  QTest::mouseClick(button, Qt::LeftButton);
  clock->advance(200ms);
  EXPECT_TRUE(widget->isPlayerFullscreen());
  EXPECT_TRUE(windowFullScreen());
}

TEST_F(VideoPlayerFullscreenDisplayTest, PointerHidesAfterThreeSecondsInFullScreenOnly) {
  auto* title = widget->findChild<QLabel*>(QStringLiteral("playerFullscreenTitle"));
  movePointer(middle());
  clock->advance(5s);
  EXPECT_TRUE(layers->isCursorVisible());  // windowed: never hidden
  EXPECT_FALSE(title->isVisible());

  toggleFullscreen();
  ASSERT_TRUE(widget->isPlayerFullscreen());
  movePointer(middle() + QPoint(5, 5));
  EXPECT_TRUE(layers->isCursorVisible());
  EXPECT_TRUE(title->isVisible());
  clock->advance(2900ms);
  EXPECT_TRUE(layers->isCursorVisible());
  clock->advance(200ms);
  EXPECT_FALSE(layers->isCursorVisible());
  EXPECT_EQ(layers->cursor().shape(), Qt::BlankCursor);
  EXPECT_FALSE(title->isVisible());  // the title goes with the pointer

  movePointer(middle() + QPoint(20, 10));
  EXPECT_TRUE(layers->isCursorVisible());
  EXPECT_NE(layers->cursor().shape(), Qt::BlankCursor);
  EXPECT_TRUE(title->isVisible());

  clock->advance(3100ms);
  ASSERT_FALSE(layers->isCursorVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(layers, &leave);
  EXPECT_TRUE(layers->isCursorVisible());

  clock->advance(3100ms);  // no timer runs after leaving
  EXPECT_TRUE(layers->isCursorVisible());
  movePointer(middle());
  clock->advance(3100ms);
  ASSERT_FALSE(layers->isCursorVisible());
  leaveFullscreen();
  EXPECT_TRUE(layers->isCursorVisible());  // leaving full screen always shows it
}

TEST_F(VideoPlayerFullscreenDisplayTest, PointerDownOnThePictureTakesTheFocusAtOnce) {
  search->setFocus();
  settle();
  ASSERT_EQ(QApplication::focusWidget(), search);
  QTest::mousePress(picture(), Qt::LeftButton, {}, middle());
  QWidget* focus = QApplication::focusWidget();
  EXPECT_TRUE(focus == widget->videoView() || widget->videoView()->isAncestorOf(focus));
  QTest::mouseRelease(picture(), Qt::LeftButton, {}, middle());
  settle();
  focus = QApplication::focusWidget();
  EXPECT_TRUE(focus == widget->videoView() || widget->videoView()->isAncestorOf(focus));
}

TEST_F(VideoPlayerFullscreenDisplayTest, BodyIsBlackWithASpinnerUntilThePlayerExists) {
  auto* cover = widget->findChild<QWidget*>(QStringLiteral("playerStartCover"));
  ASSERT_TRUE(cover);
  EXPECT_FALSE(cover->isVisible());  // the fake player is there already
  // The next component's creation waits until the window has released this one's player.
  players.back()->holdNext(testing::FakeMediaPlayer::Operation::Release);
  auto* first = players.back().get();
  delete widget;
  settle();
  VideoPlayerParameters p;
  p.url = QStringLiteral("https://site.test/play/b");
  p.sourceCode = QStringLiteral("src1");
  widget = new VideoPlayerWidget(std::move(p), environment);
  window.layout()->addWidget(widget);
  settle();
  cover = widget->findChild<QWidget*>(QStringLiteral("playerStartCover"));
  ASSERT_EQ(players.size(), 1u);
  EXPECT_TRUE(cover->isVisible());
  EXPECT_EQ(cover->geometry(), widget->rect());
  const QImage shot = widget->grab().toImage();
  EXPECT_EQ(QColor(shot.pixel(5, 5)), QColor(Qt::black));
  first->proceed(testing::FakeMediaPlayer::Operation::Release);
  EXPECT_TRUE(QTest::qWaitFor([&] { return players.size() == 2u && !cover->isVisible(); }, testing::kWaitLimitMs));
}

}  // namespace
}  // namespace vorn
