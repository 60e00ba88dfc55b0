// The picture drawn into images over the real engine: frames come at the
// view's size (never beyond the screen's), none is drawn while nobody can see
// the view (hidden, or scrolled out of its window) although the media plays
// on, and frames do not queue up for a busy GUI thread.
#include "platform/media/video_image_view.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include "platform/media/media_engine.h"
#include "support/media/await_within.h"
#include "support/media/media_clips.h"
#include "support/wait_limit.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using testing::awaitWithin;
using testing::MediaClips;

class VideoImageViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MediaPlayerConfiguration configuration;
    configuration.audioOutput = QStringLiteral("null");
    player_ = awaitWithin(createMediaPlayerOnWorker(configuration));
    controller_ = std::make_unique<VideoController>(*player_, false);
    // The view at the top of a tall page in a short scroll area.
    auto* page = new QWidget();
    page->setFixedSize(400, 1200);
    view_ = new VideoImageView(page);
    view_->setObjectName(QStringLiteral("testPicture"));
    view_->setGeometry(0, 0, 320, 180);
    scroll_.setWidget(page);
    scroll_.resize(420, 300);
    scroll_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&scroll_));
    view_->setController(controller_.get());
    awaitWithin(player_->open(Media{MediaClips::get().clip15(), {}}, true));
  }

  void TearDown() override {
    view_->setController(nullptr);
    controller_.reset();
    if (player_) awaitWithin(player_->release());
  }

  bool drawsMoreFrames(int count) {
    const quint64 start = view_->framesDrawn();
    return QTest::qWaitFor([&] { return view_->framesDrawn() >= start + count; }, 10000);
  }

  // Plays on for `span` while the view is not seen: at most a frame already on its way is drawn.
  void expectNoFramesDrawnFor(std::chrono::microseconds span) {
    QTest::qWait(100);
    const quint64 before = view_->framesDrawn();
    const auto from = player_->state().position;
    ASSERT_TRUE(QTest::qWaitFor([&] { return player_->state().position > from + span; }, testing::kWaitLimitMs))
        << "the media plays on";
    EXPECT_LE(view_->framesDrawn(), before + 1);
  }

  std::unique_ptr<MediaPlayer> player_;
  std::unique_ptr<VideoController> controller_;
  QScrollArea scroll_;
  VideoImageView* view_ = nullptr;
};

TEST_F(VideoImageViewTest, FramesAreDrawnAtTheViewsSizeAndOnlyWhileItCanBeSeen) {
  ASSERT_TRUE(drawsMoreFrames(3));
  const QSize pixels = (QSizeF(view_->size()) * view_->devicePixelRatioF()).toSize();
  EXPECT_EQ(view_->drawingSize(), pixels);
  EXPECT_EQ(view_->frameSize(), pixels);

  view_->resize(200, 100);
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->frameSize() == QSize(200, 100) * view_->devicePixelRatioF(); }, testing::kWaitLimitMs));

  view_->hide();
  EXPECT_TRUE(view_->drawingSize().isEmpty());
  expectNoFramesDrawnFor(600ms);
  view_->show();
  ASSERT_TRUE(drawsMoreFrames(3)) << "drawn again once shown";

  scroll_.verticalScrollBar()->setValue(800);
  expectNoFramesDrawnFor(600ms);
  EXPECT_TRUE(view_->drawingSize().isEmpty());
  scroll_.verticalScrollBar()->setValue(0);
  ASSERT_TRUE(drawsMoreFrames(3)) << "drawn again once scrolled back into view";
}

TEST_F(VideoImageViewTest, FramesDrawnWhileTheGuiThreadIsBusyDoNotQueueUp) {
  ASSERT_TRUE(drawsMoreFrames(3));
  // The engine keeps drawing for a second that the GUI thread spends elsewhere
  // (a page being built, a slow paint): what it finds then is the newest frame,
  // not a second's worth of frames, each in an image of its own.
  const auto from = player_->state().position;
  QThread::msleep(1000);
  const quint64 before = view_->framesDrawn();
  QCoreApplication::processEvents();
  EXPECT_LE(view_->framesDrawn(), before + 1);
  ASSERT_GT(player_->state().position, from + 500ms) << "the media played on meanwhile";
  ASSERT_TRUE(drawsMoreFrames(3)) << "and the frames come on afterwards";
}

TEST_F(VideoImageViewTest, NoFrameIsDrawnLargerThanTheScreen) {
  // A view stretched far beyond the screen (by a long text in its layout, say):
  // its frames are drawn at most at the screen's size, in its proportions.
  const QSize screen = (QSizeF(view_->screen()->size()) * view_->screen()->devicePixelRatio()).toSize();
  view_->resize(screen.width() * 20, screen.height() / 2);
  const QSize wanted = (QSizeF(view_->size()) * view_->devicePixelRatioF()).toSize();
  ASSERT_TRUE(QTest::qWaitFor([&] { return view_->hasFrame() && view_->frameSize().width() != 320; }, testing::kWaitLimitMs));
  const QSize drawn = view_->frameSize();
  EXPECT_LE(drawn.width(), screen.width());
  EXPECT_LE(drawn.height(), screen.height());
  EXPECT_NEAR(double(drawn.width()) / drawn.height(), double(wanted.width()) / wanted.height(),
              double(wanted.width()) / wanted.height() / drawn.height() + 0.01);
}

TEST_F(VideoImageViewTest, ReleasingThePlayerStopsTheDrawing) {
  ASSERT_TRUE(drawsMoreFrames(2));
  awaitWithin(player_->release());
  const quint64 drawn = view_->framesDrawn();
  QTest::qWait(300);
  EXPECT_EQ(view_->framesDrawn(), drawn);
}

}  // namespace
}  // namespace vorn::platform
