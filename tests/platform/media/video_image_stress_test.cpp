// The picture drawn into images while its view is resized, hidden, deleted and
// its player closed, with frames arriving all the time and the GUI thread at
// times too busy to take them: run under the sanitizers, a frame that outlives
// its buffer or is drawn into while shown is caught here.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include "platform/media/media_engine.h"
#include "platform/media/video_image_view.h"
#include "support/media/await_within.h"
#include "support/media/media_clips.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using testing::awaitWithin;
using testing::MediaClips;

class VideoImageStressTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(640, 360);
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  }

  std::unique_ptr<MediaPlayer> openPlayer() {
    MediaPlayerConfiguration configuration;
    configuration.audioOutput = QStringLiteral("null");
    auto player = awaitWithin(createMediaPlayerOnWorker(configuration));
    return player;
  }

  VideoImageView* newView(VideoController* controller) {
    auto* view = new VideoImageView(&window_);
    view->setGeometry(0, 0, 320, 180);
    view->show();
    view->setController(controller);
    return view;
  }

  // The GUI thread busy while frames keep coming: they queue up for it.
  static void busyFor(std::chrono::milliseconds span) { QThread::msleep(span.count()); }

  static bool waitForFrames(VideoImageView* view, quint64 count) {
    const quint64 start = view->framesDrawn();
    return QTest::qWaitFor([&] { return view->framesDrawn() >= start + count; }, 10000);
  }

  QWidget window_;
};

TEST_F(VideoImageStressTest, ResizeHideDeleteAndCloseWhileFramesArrive) {
  auto player = openPlayer();
  auto controller = std::make_unique<VideoController>(*player, false);
  VideoImageView* view = newView(controller.get());
  awaitWithin(player->open(Media{MediaClips::get().clip15(), {}}, true));
  ASSERT_TRUE(waitForFrames(view, 2));

  const QSize sizes[] = {{320, 180}, {640, 360}, {17, 9}, {1, 1}, {480, 200}, {0, 0}, {333, 187}};
  for (int round = 0; round < 4; ++round) {
    for (const QSize& size : sizes) {
      view->resize(size);
      busyFor(5ms);
      QTest::qWait(5);
    }
    view->hide();
    busyFor(30ms);
    view->show();
    busyFor(30ms);
    QTest::qWait(10);
    if (round % 2 == 1) {
      // Deleted with frames queued for it, a new view takes over.
      busyFor(40ms);
      delete view;
      view = newView(controller.get());
    }
    if (round % 2 == 0) {
      // Handed to no controller and back while frames are queued.
      busyFor(40ms);
      view->setController(nullptr);
      view->setController(controller.get());
    }
  }
  ASSERT_TRUE(waitForFrames(view, 2)) << "drawing goes on after all that";
  // Closed while frames arrive and the view still holds one.
  busyFor(40ms);
  awaitWithin(player->release());
  QTest::qWait(50);
  delete view;
  controller.reset();
}

}  // namespace
}  // namespace vorn::platform
