// The video view in a real window on the test display, drawing with
// software OpenGL.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "platform/media/controls/control_button.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/controls/seek_bar.h"
#include "platform/media/fullscreen_lock.h"
#include "platform/media/fullscreen_page.h"
#include "platform/media/media_engine.h"
#include "platform/media/video_controller.h"
#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"
#include "support/media/await_within.h"
#include "support/media/media_clips.h"
#include "support/media/media_http_server.h"
#include "support/media/recording_display_awake.h"
#include "support/wait_limit.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using testing::awaitWithin;
using testing::MediaClips;
using testing::MediaHttpServer;

// Share of pixels that are clearly not black.
double litShare(const QImage& image) {
  if (image.isNull()) return 0;
  qsizetype lit = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      if (pixel.red() + pixel.green() + pixel.blue() > 60) ++lit;
    }
  }
  return static_cast<double>(lit) / (static_cast<double>(image.width()) * image.height());
}

MediaPlayerConfiguration pictureConfiguration() {
  MediaPlayerConfiguration configuration;
  configuration.audioOutput = QStringLiteral("null");
  if (qEnvironmentVariableIsSet("VORN_MPV_LOG"))
    configuration.logLevel = qEnvironmentVariable("VORN_MPV_LOG");
  return configuration;
}

class VideoViewDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VideoSurface::isSupported()) GTEST_SKIP() << "no OpenGL on this display";
    server_.addFile(QStringLiteral("/clip15.mp4"), MediaClips::get().clip15());
    server_.requireHeader("Referer", "https://vorn.test/");
    window_.resize(480, 270);
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new VideoView(&window_);
    view_->setDisplayAwake(awake_);
    layout->addWidget(view_);
    view_->setController(&controller_);
    controls_ = new DesktopControls(*view_);
    view_->setControls(controls_);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  void TearDown() override {
    if (!player_->isReleased()) awaitWithin(player_->release());
  }

  void openServedClip(bool play) {
    awaitWithin(
        player_->open(Media{server_.url(QStringLiteral("/clip15.mp4")),
                           {{QStringLiteral("Referer"), QStringLiteral("https://vorn.test/")}}},
                     play));
  }

  // Waits for the next frame drawn into the surface.
  bool waitForFrame() {
    QSignalSpy frames(view_->surface(), &VideoSurface::frameRendered);
    return frames.wait(10000);
  }

  QImage picture() const { return view_->surface()->grabFramebuffer(); }

  MediaHttpServer server_;
  QWidget window_;
  std::unique_ptr<MediaPlayer> player_ = createMediaPlayer(pictureConfiguration());
  VideoController controller_{*player_, false};
  std::shared_ptr<testing::RecordingDisplayAwake> awake_ =
      std::make_shared<testing::RecordingDisplayAwake>();
  VideoView* view_ = nullptr;
  DesktopControls* controls_ = nullptr;
};

TEST_F(VideoViewDisplayTest, PlaysAClipServedWithHeadersIntoTheWindow) {
  openServedClip(true);
  ASSERT_TRUE(waitForFrame());
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_->state().position > 500ms; }, testing::kWaitLimitMs));
  EXPECT_TRUE(player_->state().playing);
  EXPECT_EQ(awake_->liveHolds(), 1);
  EXPECT_GT(litShare(picture()), 0.3);
  EXPECT_EQ(server_.requests().last().headers.value("referer"), "https://vorn.test/");
}

TEST_F(VideoViewDisplayTest, ControlsPlayPauseAndSeekTheRealPlayer) {
  openServedClip(false);
  ASSERT_TRUE(waitForFrame());
  auto* playPause = controls_->bar()->findChildren<ControlButton*>().first();
  ASSERT_EQ(playPause->controlIcon(), ControlIcon::Play);

  QTest::mouseClick(playPause, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_->state().playing; }, testing::kWaitLimitMs));
  EXPECT_EQ(playPause->controlIcon(), ControlIcon::Pause);

  SeekBar* seekBar = controls_->seekBar();
  const QRectF track = seekBar->trackRect();
  QTest::mouseClick(seekBar, Qt::LeftButton, {},
                    QPoint(qRound(track.left() + track.width() * 0.8), seekBar->height() / 2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_->state().position >= 11s; }, testing::kWaitLimitMs));

  QTest::mouseClick(controls_, Qt::LeftButton, {}, QPoint(240, 60));  // on the picture
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player_->state().playing; }, testing::kWaitLimitMs));
  EXPECT_EQ(awake_->liveHolds(), 0);
}

TEST_F(VideoViewDisplayTest, FullScreenKeepsTheGlContextAndKeepsRendering) {
  openServedClip(true);
  ASSERT_TRUE(waitForFrame());
  ASSERT_EQ(view_->surface()->rendererStarts(), 1);

  awaitWithin(view_->enterFullscreen());
  ASSERT_TRUE(view_->isFullscreen());
  FullscreenPage* page = FullscreenPage::openIn(&window_);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->videoView(), view_);
  EXPECT_TRUE(page->isAncestorOf(view_->surface()));
  EXPECT_TRUE(page->isAncestorOf(controls_));
  EXPECT_EQ(VideoView::of(controls_), view_);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_.isFullScreen(); }, testing::kWaitLimitMs));
  ASSERT_TRUE(waitForFrame());
  EXPECT_GT(litShare(picture()), 0.3);

  awaitWithin(view_->exitFullscreen());
  EXPECT_FALSE(view_->isFullscreen());
  EXPECT_EQ(FullscreenPage::openIn(&window_), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_.isFullScreen(); }, testing::kWaitLimitMs));
  ASSERT_TRUE(waitForFrame());
  EXPECT_GT(litShare(picture()), 0.3);
  EXPECT_EQ(view_->surface()->rendererStarts(), 1);  // same GL context throughout
}

TEST_F(VideoViewDisplayTest, FullScreenChangesOfOneWindowWaitForTheLock) {
  QStringList order;
  view_->setFullscreenCallbacks(
      [&]() -> QCoro::Task<void> {
        order.append(QStringLiteral("entered"));
        co_return;
      },
      [&]() -> QCoro::Task<void> {
        order.append(QStringLiteral("left"));
        co_return;
      });
  FullscreenLock& lock = FullscreenLock::of(view_);
  awaitWithin(lock.lock());
  auto entering = view_->enterFullscreen();
  QTest::qWait(100);
  EXPECT_FALSE(view_->isFullscreen());
  EXPECT_TRUE(order.isEmpty());
  lock.unlock();
  awaitWithin(std::move(entering));
  EXPECT_TRUE(view_->isFullscreen());

  awaitWithin(lock.lock());
  awaitWithin(view_->exitFullscreenWhileLocked());
  lock.unlock();
  EXPECT_EQ(order, (QStringList{QStringLiteral("entered"), QStringLiteral("left")}));
  EXPECT_FALSE(window_.isFullScreen());  // the callbacks own the window's state
}

TEST_F(VideoViewDisplayTest, ALostGlContextGetsANewRenderContext) {
  openServedClip(true);
  ASSERT_TRUE(waitForFrame());
  // Another top-level window means another GL context for the surface.
  QWidget otherWindow;
  otherWindow.resize(320, 180);
  auto* layout = new QVBoxLayout(&otherWindow);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  otherWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&otherWindow));
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->surface()->rendererStarts() == 2; }, testing::kWaitLimitMs));
  ASSERT_TRUE(waitForFrame());
  EXPECT_GT(litShare(picture()), 0.3);
  view_->setParent(&window_);  // back before otherWindow goes
  window_.layout()->addWidget(view_);
}

TEST_F(VideoViewDisplayTest, ReleasingThePlayerUnderAShownSurfaceLeavesTheFillColour) {
  openServedClip(true);
  ASSERT_TRUE(waitForFrame());
  const QByteArray screenshot = awaitWithin(player_->screenshot());
  EXPECT_EQ(QImage::fromData(screenshot, "PNG").size(),
            QSize(MediaClips::kWidth, MediaClips::kHeight));
  awaitWithin(player_->release());
  view_->surface()->update();
  QTest::qWait(200);
  EXPECT_LT(litShare(picture()), 0.01);
  EXPECT_EQ(awake_->liveHolds(), 0);
}

// The player window is created hidden: its media may be open before the
// surface has a GL context.
TEST(VideoViewHiddenWindowTest, AMediaOpenedBeforeTheWindowIsShownRendersOnceItIs) {
  if (!VideoSurface::isSupported()) GTEST_SKIP() << "no OpenGL on this display";
  const std::unique_ptr<MediaPlayer> player = createMediaPlayer(pictureConfiguration());
  VideoController controller(*player, false);
  QWidget window;
  window.resize(480, 270);
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* view = new VideoView(&window);
  view->setDisplayAwake(std::make_shared<testing::RecordingDisplayAwake>());
  layout->addWidget(view);
  view->setController(&controller);

  awaitWithin(player->open(Media{MediaClips::get().clip15(), {}}, true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->state().position > 300ms; }, testing::kWaitLimitMs));
  QSignalSpy frames(view->surface(), &VideoSurface::frameRendered);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  ASSERT_TRUE(frames.wait(10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return frames.size() >= 5; }, testing::kWaitLimitMs));
  EXPECT_GT(litShare(view->surface()->grabFramebuffer()), 0.3);
  awaitWithin(player->release());
}

}  // namespace
}  // namespace vorn::platform
