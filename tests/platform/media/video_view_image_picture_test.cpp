// A video view in a window marked to draw video pictures as images: its
// picture is drawn into images over the real engine, under its controls, in
// the window and in full screen; views elsewhere keep their OpenGL path.
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include "platform/media/fullscreen_page.h"
#include "platform/media/media_engine.h"
#include "platform/media/video_image_view.h"
#include "platform/media/video_picture_choice.h"
#include "platform/media/video_view.h"
#include "support/media/await_within.h"
#include "support/media/media_clips.h"
#include "support/wait_limit.h"

namespace vorn::platform {
namespace {

using testing::awaitWithin;
using testing::MediaClips;

class VideoViewImagePictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MediaPlayerConfiguration configuration;
    configuration.audioOutput = QStringLiteral("null");
    player_ = awaitWithin(createMediaPlayerOnWorker(configuration));
    controller_ = std::make_unique<VideoController>(*player_, false);
    drawVideoPicturesAsImages(&window_);
    window_.resize(480, 270);
    auto* layout = new QVBoxLayout(&window_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(&window_);
    layout->addWidget(page);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    view_ = new VideoView(page);
    pageLayout->addWidget(view_);
    controls_ = new QWidget;
    view_->setControls(controls_);
    view_->setController(controller_.get());
    window_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    awaitWithin(player_->open(Media{MediaClips::get().clip15(), {}}, true));
  }

  void TearDown() override {
    delete view_;
    controller_.reset();
    if (player_) awaitWithin(player_->release());
  }

  VideoImageView* picture() const { return view_->imagePicture(); }

  bool drawsMoreFrames(int count) {
    const quint64 start = picture()->framesDrawn();
    return QTest::qWaitFor([&] { return picture()->framesDrawn() >= start + count; }, 10000);
  }

  bool drawsAtItsOwnSize() {
    return QTest::qWaitFor(
        [&] {
          const QSize pixels = (QSizeF(picture()->size()) * picture()->devicePixelRatioF()).toSize();
          return picture()->frameSize() == pixels;
        },
        10000);
  }

  std::unique_ptr<MediaPlayer> player_;
  std::unique_ptr<VideoController> controller_;
  QWidget window_;
  VideoView* view_ = nullptr;
  QWidget* controls_ = nullptr;
};

TEST_F(VideoViewImagePictureTest, ThePictureIsDrawnAsImagesUnderTheControls) {
  ASSERT_NE(picture(), nullptr);
  EXPECT_EQ(view_->surface(), nullptr);
  EXPECT_EQ(picture()->controller(), controller_.get());
  EXPECT_EQ(picture()->size(), view_->size());
  EXPECT_EQ(view_->childAt(view_->rect().center()), controls_);
  ASSERT_TRUE(drawsMoreFrames(3));
  EXPECT_TRUE(drawsAtItsOwnSize());

  VideoViewSettings settings = view_->settings();
  settings.fillColor = QColor(10, 20, 30);
  view_->setSettings(settings);
  EXPECT_EQ(picture()->settings().fillColor, QColor(10, 20, 30));

  view_->setController(nullptr);
  EXPECT_EQ(picture()->controller(), nullptr);
}

TEST_F(VideoViewImagePictureTest, ThePictureMovesIntoFullScreenAndBackDrawingOn) {
  ASSERT_TRUE(drawsMoreFrames(2));
  const QSize windowed = picture()->size();

  awaitWithin(view_->enterFullscreen());
  const QPointer<FullscreenPage> page = FullscreenPage::openIn(&window_);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isAncestorOf(picture()));
  EXPECT_TRUE(page->isAncestorOf(controls_));
  ASSERT_TRUE(QTest::qWaitFor([&] { return picture()->size() != windowed; }, testing::kWaitLimitMs));
  ASSERT_TRUE(drawsMoreFrames(2));
  EXPECT_TRUE(drawsAtItsOwnSize());

  awaitWithin(view_->exitFullscreen());
  EXPECT_FALSE(page && page->isAncestorOf(picture()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return picture()->size() == windowed; }, testing::kWaitLimitMs));
  ASSERT_TRUE(drawsMoreFrames(2));
  EXPECT_TRUE(drawsAtItsOwnSize());
}

TEST(VideoPictureChoiceTest, OnlyViewsInsideTheMarkedWidgetDrawImages) {
  QWidget window;
  auto* marked = new QWidget(&window);
  drawVideoPicturesAsImages(marked);
  auto* inMarked = new VideoView(new QWidget(marked));
  auto* besideMarked = new VideoView(&window);
  QWidget other;
  auto* inOther = new VideoView(&other);
  EXPECT_TRUE(drawsVideoPicturesAsImages(marked));
  EXPECT_NE(inMarked->imagePicture(), nullptr);
  EXPECT_FALSE(drawsVideoPicturesAsImages(&window));
  EXPECT_EQ(besideMarked->imagePicture(), nullptr);
  EXPECT_EQ(inOther->imagePicture(), nullptr);
  EXPECT_FALSE(drawsVideoPicturesAsImages(nullptr));
}

}  // namespace
}  // namespace vorn::platform
