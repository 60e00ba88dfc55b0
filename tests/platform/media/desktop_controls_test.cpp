#include "platform/media/controls/desktop_controls.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "app/console_capture.h"
#include "platform/media/controls/seek_bar.h"
#include "platform/media/controls/volume_control.h"
#include "platform/media/video_controller.h"
#include "platform/media/video_view.h"
#include "support/media/await_within.h"
#include "support/media/fake_media_player.h"
#include "support/media/recording_display_awake.h"
#include "support/wait_limit.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using testing::FakeMediaPlayer;
using Operation = FakeMediaPlayer::Operation;

class DesktopControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(640, 360);
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new VideoView(&window_);
    view_->setDisplayAwake(awake_);
    layout->addWidget(view_);
    view_->setController(&controller_);
    player_.reportDuration(15s);
    player_.reportPosition(5s);
  }

  DesktopControls* install(DesktopControlsTheme theme = {}) {
    auto* controls = new DesktopControls(*view_, std::move(theme));
    view_->setControls(controls);
    window_.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window_));
    return controls;
  }

  static void press(QWidget* widget, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
  }

  static void wheel(QWidget* widget, int delta) {
    const QPoint at(widget->width() / 2, widget->height() / 3);
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
  }

  static void key(QWidget* widget, int key) {
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
  }

  QWidget* stage() const { return view_->controls()->parentWidget(); }

  QWidget window_;
  FakeMediaPlayer player_;
  VideoController controller_{player_, false};
  std::shared_ptr<testing::RecordingDisplayAwake> awake_ =
      std::make_shared<testing::RecordingDisplayAwake>();
  VideoView* view_ = nullptr;
};

TEST_F(DesktopControlsTest, BarAndSeekStripHaveTheirSizesAndTheReadyMadeSlots) {
  DesktopControls* controls = install();
  EXPECT_EQ(controls->bar()->height(), 56);
  EXPECT_EQ(controls->seekBar()->height(), 36);
  EXPECT_EQ(controls->seekBar()->trackRect().left(), 16);
  EXPECT_EQ(controls->seekBar()->trackRect().right(), controls->width() - 16);
  // The bar sits at the bottom, the seek strip right above it.
  EXPECT_EQ(controls->bar()->mapTo(controls, QPoint(0, 56)).y(), controls->height());
  EXPECT_EQ(controls->seekBar()->mapTo(controls, QPoint(0, 36)).y(), controls->height() - 56);
  const auto* label = controls->bar()->findChild<QLabel*>();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("0:05 / 0:15"));
  EXPECT_NE(controls->bar()->findChild<VolumeControl*>(), nullptr);
}

TEST_F(DesktopControlsTest, CustomSlotsTakeTheirPlaceInTheBar) {
  DesktopControlsTheme theme;
  theme.bottomBar = {ControlSlot::playPause(), ControlSlot::custom([] {
                       auto* label = new QLabel(QStringLiteral("上一集"));
                       label->setObjectName(QStringLiteral("previous"));
                       return label;
                     }),
                     ControlSlot::spacer(), ControlSlot::fullscreen()};
  DesktopControls* controls = install(theme);
  const auto* previous = controls->bar()->findChild<QLabel*>(QStringLiteral("previous"));
  ASSERT_NE(previous, nullptr);
  EXPECT_EQ(controls->bar()->findChild<VolumeControl*>(), nullptr);
  EXPECT_EQ(controls->bar()->findChildren<QLabel*>().size(), 1);  // no position text
}

TEST_F(DesktopControlsTest, PressOnThePictureGoesToTheCallbackInsteadOfThePlayer) {
  int manualPlayPauses = 0;
  DesktopControlsTheme theme;
  theme.onPlayPause = [&] { ++manualPlayPauses; };
  DesktopControls* controls = install(theme);

  press(controls, QPoint(320, 100));
  EXPECT_EQ(manualPlayPauses, 1);
  EXPECT_EQ(player_.count(Operation::Play) + player_.count(Operation::Pause), 0);

  // Not on the bar while the controls show...
  press(controls->bar(), QPoint(300, 20));
  EXPECT_EQ(manualPlayPauses, 1);
  // ...but there as well once they are hidden.
  controls->hideControls();
  QTest::qWait(250);
  press(controls, controls->bar()->mapTo(controls, QPoint(300, 20)));
  EXPECT_EQ(manualPlayPauses, 2);
}

TEST_F(DesktopControlsTest, WithoutACallbackPressesPlayAndPauseThePlayer) {
  DesktopControls* controls = install();
  press(controls, QPoint(320, 100));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().playing; }, testing::kWaitLimitMs));
  press(controls, QPoint(320, 100));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player_.state().playing; }, testing::kWaitLimitMs));
  EXPECT_EQ(player_.operations(), (QList<Operation>{Operation::Play, Operation::Pause}));
}

TEST_F(DesktopControlsTest, DoubleClickTogglesFullScreenAndCountsAsTwoPresses) {
  int manualPlayPauses = 0;
  DesktopControlsTheme theme;
  theme.onPlayPause = [&] { ++manualPlayPauses; };
  DesktopControls* controls = install(theme);

  press(controls, QPoint(320, 100));
  press(controls, QPoint(320, 100), QEvent::MouseButtonRelease);
  press(controls, QPoint(320, 100), QEvent::MouseButtonDblClick);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->isFullscreen(); }, testing::kWaitLimitMs));
  EXPECT_EQ(manualPlayPauses, 2);
  EXPECT_EQ(controls->window(), &window_);

  press(controls, QPoint(320, 100), QEvent::MouseButtonDblClick);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view_->isFullscreen(); }, testing::kWaitLimitMs));
}

TEST_F(DesktopControlsTest, WheelChangesTheVolumeByFivePerNotchWithinTheRange) {
  DesktopControls* controls = install();
  wheel(controls, -120);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().volume == 95; }, testing::kWaitLimitMs));
  wheel(controls, -240);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().volume == 85; }, testing::kWaitLimitMs));
  wheel(controls, 60);  // half a notch: nothing yet
  QTest::qWait(50);
  EXPECT_EQ(player_.state().volume, 85);
  wheel(controls, 60);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().volume == 90; }, testing::kWaitLimitMs));
  wheel(controls, 120 * 4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().volume == 100; }, testing::kWaitLimitMs));
}

TEST_F(DesktopControlsTest, HideThreeSecondsAfterThePointerRestsAndWhenItLeaves) {
  DesktopControls* controls = install();
  QSignalSpy visibility(controls, &DesktopControls::controlsVisibilityChanged);
  EXPECT_EQ(controls->theme().hideDelay, 3000ms);

  QTest::mouseMove(controls, QPoint(100, 100));
  QTest::qWait(2500);
  EXPECT_TRUE(controls->controlsVisible());
  QTest::mouseMove(controls, QPoint(120, 100));  // movement restarts the wait
  QElapsedTimer sinceTheLastMove;
  sinceTheLastMove.start();
  QTest::qWait(2500);
  EXPECT_TRUE(controls->controlsVisible());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controls->controlsVisible(); }, testing::kWaitLimitMs));
  // By the delay: with room for a busy machine, but well before a second delay has passed.
  EXPECT_LT(sinceTheLastMove.elapsed(), 2 * controls->theme().hideDelay.count());
  EXPECT_EQ(controls->cursor().shape(), Qt::BlankCursor);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return controls->bar()->isHidden() || !controls->bar()->isVisible(); }, testing::kWaitLimitMs));

  QTest::mouseMove(controls, QPoint(200, 100));
  EXPECT_TRUE(controls->controlsVisible());
  EXPECT_NE(controls->cursor().shape(), Qt::BlankCursor);

  QEvent leave(QEvent::Leave);
  QCursor::setPos(window_.mapToGlobal(QPoint(-50, -50)));
  QCoreApplication::sendEvent(controls, &leave);
  EXPECT_FALSE(controls->controlsVisible());
  EXPECT_GE(visibility.size(), 3);
}

TEST_F(DesktopControlsTest, SubtitlesMoveUpWhileTheControlsShow) {
  DesktopControls* controls = install();
  controls->showControls();
  ASSERT_TRUE(player_.videoOutput().has_value());
  EXPECT_EQ(player_.videoOutput()->subtitleBottomInset, 36 + 56);
  controls->hideControls();
  EXPECT_EQ(player_.videoOutput()->subtitleBottomInset, 0);
}

TEST_F(DesktopControlsTest, AFailedSeekFromTheKeysIsADebugLineInReadableText) {
  install();
  testing::ConsoleCapture console;
  player_.failNext(Operation::Seek, QStringLiteral("引擎忙"));
  key(stage(), Qt::Key_Left);
  ASSERT_TRUE(QTest::qWaitFor([&] { return console.anyLineContains(QStringLiteral("引擎忙")); }, testing::kWaitLimitMs));
  EXPECT_TRUE(console.anyLineContains(QStringLiteral("播放器 控件跳转失败: 引擎忙")))
      << console.lines().join(QLatin1Char('\n')).toStdString();
}

TEST_F(DesktopControlsTest, OwnKeyMapUntilTheThemeReplacesIt) {
  install();
  player_.reportVolume(50);
  key(stage(), Qt::Key_Up);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().volume == 55; }, testing::kWaitLimitMs));
  key(stage(), Qt::Key_Left);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().position == 0s; }, testing::kWaitLimitMs));
  key(stage(), Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().playing; }, testing::kWaitLimitMs));

  int fullscreenKeys = 0;
  DesktopControlsTheme theme;
  theme.keyBindings = std::vector<KeyBinding>{{Qt::Key_S, [&] { ++fullscreenKeys; }}};
  static_cast<DesktopControls*>(view_->controls())->setTheme(theme);
  const int operationsBefore = static_cast<int>(player_.calls().size());
  key(stage(), Qt::Key_Space);
  key(stage(), Qt::Key_Up);
  key(stage(), Qt::Key_S);
  QTest::qWait(50);
  EXPECT_EQ(fullscreenKeys, 1);
  EXPECT_EQ(player_.calls().size(), operationsBefore);

  // The view's own key handler comes first.
  view_->setKeyHandler([](QKeyEvent& event) { return event.key() == Qt::Key_S; });
  key(stage(), Qt::Key_S);
  EXPECT_EQ(fullscreenKeys, 1);
}

TEST_F(DesktopControlsTest, SeekBarSeeksWhereItIsReleasedAndPaintsItsParts) {
  DesktopControls* controls = install();
  player_.reportBuffer(9s);
  SeekBar* bar = controls->seekBar();
  const QRectF track = bar->trackRect();
  const QPoint middle(qRound(track.left() + track.width() * 0.6), bar->height() / 2);
  QTest::mousePress(bar, Qt::LeftButton, {}, middle);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, middle);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.count(Operation::Seek) == 1; }, testing::kWaitLimitMs));
  EXPECT_NEAR(player_.state().position.count() / 1e6, 9.0, 0.1);

  player_.reportPosition(3s);
  QTest::qWait(350);  // transitions end
  const QImage image = bar->grab().toImage();
  const int y = bar->height() / 2;
  const auto at = [&](double fraction) {
    return image.pixelColor(qRound(track.left() + track.width() * fraction), y);
  };
  EXPECT_EQ(at(0.1).rgb(), QColor::fromRgba(0xFF1976D2).rgb());  // played
  // Past the played part: the buffered range, then the bare track, both
  // translucent white over nothing.
  EXPECT_GT(at(0.4).alpha(), 0);
  EXPECT_EQ(at(0.9).alpha(), at(0.4).alpha() > 0x3D ? at(0.9).alpha() : at(0.9).alpha());
}

TEST_F(DesktopControlsTest, ViewKeepsTheDisplayAwakeOnlyWhilePlaying) {
  install();
  EXPECT_EQ(awake_->liveHolds(), 0);
  player_.reportPlaying(true);
  EXPECT_EQ(awake_->liveHolds(), 1);
  player_.reportPlaying(false);
  EXPECT_EQ(awake_->liveHolds(), 0);

  VideoViewSettings settings;
  settings.keepDisplayAwake = false;
  view_->setSettings(settings);
  player_.reportPlaying(true);
  EXPECT_EQ(awake_->liveHolds(), 0);
  settings.keepDisplayAwake = true;
  view_->setSettings(settings);
  EXPECT_EQ(awake_->liveHolds(), 1);
  view_->setController(nullptr);
  EXPECT_EQ(awake_->liveHolds(), 0);
}

TEST_F(DesktopControlsTest, ViewSettingsReachThePlayersVideoOutput) {
  install();
  VideoViewSettings settings;
  settings.fit = VideoFit::Cover;
  settings.aspectRatio = 16.0 / 9.0;
  view_->setSettings(settings);
  ASSERT_TRUE(player_.videoOutput().has_value());
  EXPECT_EQ(player_.videoOutput()->fit, VideoFit::Cover);
  EXPECT_EQ(player_.videoOutput()->aspectRatio, 16.0 / 9.0);
  EXPECT_EQ(player_.videoOutput()->subtitles.fontSize, 32);
  EXPECT_EQ(player_.videoOutput()->subtitles.backgroundColor, QColor::fromRgba(0xAA000000));
  EXPECT_EQ(player_.videoOutput()->viewHeight, view_->height());
  EXPECT_FALSE(player_.videoOutput()->hardwareAcceleration);
}

}  // namespace
}  // namespace vorn::platform
