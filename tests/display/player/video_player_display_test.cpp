// The player component over the real engine (libmpv) in a window on the test
// display, with addresses resolved to a local media server.
#include <gtest/gtest.h>

#include <QTest>
#include <QVBoxLayout>

#include "app/services/player/player_clock.h"
#include "app/services/player/player_release_queue.h"
#include "app/services/player/video_player_service.h"
#include "app/features/player/player_test_support.h"
#include "display/player/libmpv_player_environment.h"
#include "platform/media/media_engine.h"
#include "support/media/media_clips.h"
#include "support/media/media_http_server.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::MediaClips;
using testing::MediaHttpServer;

class VideoPlayerDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.addFile(QStringLiteral("/clip15.mp4"), MediaClips::get().clip15());
    server.addFile(QStringLiteral("/stalled.mp4"), MediaClips::get().clip15());
    server.stallAt(QStringLiteral("/stalled.mp4"), 2000);
    environment = testing::libmpvPlayerEnvironment(server, log, vorn::Json{{"Referer", "https://vorn.test/"}});
    window.resize(480, 270);
    new QVBoxLayout(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  void TearDown() override {
    widget.reset();
    auto queue = environment.releaseQueue;
    testing::awaitWithin(queue->waitForDesktopVideoPlayersDisposed(), 10s);
  }

  VideoPlayerParameters parametersFor(const QString& name, qint64 resume = 0) {
    VideoPlayerParameters parameters;
    parameters.url = QStringLiteral("https://site.test/episode/") + name;
    parameters.sourceCode = QStringLiteral("src1");
    parameters.autoPlay = true;
    parameters.resumePositionMs = resume;
    parameters.onMediaReady = [this] { ++ready; };
    parameters.onPlaybackError = [this](const QString& message) { errors.push_back(message); };
    parameters.onCompleted = [this] { ++completed; };
    return parameters;
  }
  void create(VideoPlayerParameters parameters) {
    widget = std::make_unique<VideoPlayerWidget>(std::move(parameters), environment, &window);
    window.layout()->addWidget(widget.get());
  }
  bool readyAfter(int count, std::chrono::milliseconds limit = 10s) {
    return QTest::qWaitFor([&] { return ready >= count; }, static_cast<int>(limit.count()));
  }

  MediaHttpServer server;
  std::shared_ptr<testing::RecordingPlayerLog> log = std::make_shared<testing::RecordingPlayerLog>();
  VideoPlayerEnvironment environment;
  QWidget window;
  std::unique_ptr<VideoPlayerWidget> widget;
  int ready = 0;
  int completed = 0;
  std::vector<QString> errors;
};

TEST_F(VideoPlayerDisplayTest, ResolvedAndLiveHeadersReachTheMediaServer) {
  server.requireHeader("Referer", "https://vorn.test/");
  server.requireHeader("X-Is-Live", "1");
  auto parameters = parametersFor(QStringLiteral("clip15"));
  parameters.isLive = true;
  create(parameters);
  ASSERT_TRUE(readyAfter(1)) << (errors.empty() ? "" : errors.front().toStdString());
  ASSERT_FALSE(server.requests().isEmpty());
  for (const auto& request : server.requests()) {
    EXPECT_EQ(request.headers.value("x-is-live"), "1");
    EXPECT_EQ(request.headers.value("referer"), "https://vorn.test/");
  }
  EXPECT_TRUE(QTest::qWaitFor([&] { return widget->reportState().positionMs() > 0; }, testing::kWaitLimitMs));
}

TEST_F(VideoPlayerDisplayTest, RefusedMediaShowsThePlaybackFailure) {
  server.setStatus(QStringLiteral("/clip15.mp4"), 403);
  create(parametersFor(QStringLiteral("clip15")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.empty(); }, testing::kWaitLimitMs));
  EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("播放失败，请稍后重试")});
  EXPECT_EQ(widget->playbackOverlay().errorMessage, QStringLiteral("播放失败，请稍后重试"));
}

TEST_F(VideoPlayerDisplayTest, AStalledMediaIsSupersededByANewRequest) {
  create(parametersFor(QStringLiteral("stalled")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        for (const auto& request : server.requests()) {
          if (request.path == "/stalled.mp4") return true;
        }
        return false;
      }, testing::kWaitLimitMs));
  widget->setParameters(parametersFor(QStringLiteral("clip15")));
  ASSERT_TRUE(readyAfter(1, 8s));
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(widget->switchState().activeSignature(),
            VideoPlayerWidget::_mediaSignature(QStringLiteral("src1"),
                                               QStringLiteral("https://site.test/episode/clip15"),
                                               std::nullopt));
}

TEST_F(VideoPlayerDisplayTest, ResumedClipPlaysToItsEndAndCompletesOnce) {
  std::vector<qint64> positions;
  // The last point that still resumes: more than 10 s before the clip's end.
  auto parameters = parametersFor(QStringLiteral("clip15"), 4000);
  parameters.onPositionChanged = [&](qint64 ms) { positions.push_back(ms); };
  create(parameters);
  ASSERT_TRUE(QTest::qWaitFor([&] { return completed > 0; }, 30000));
  QTest::qWait(300);
  EXPECT_EQ(completed, 1);
  ASSERT_FALSE(positions.empty());
  EXPECT_EQ(positions.front(), 4000);  // nothing before the resume point
  EXPECT_EQ(log->with(QStringLiteral("播放器播放完成事件")).size(), 1u);
}

}  // namespace
}  // namespace vorn
