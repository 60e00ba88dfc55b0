// The live page on libmpv: a looping live playlist of the fake service plays
// on past the clip's end, and "]" moves the same player to the endless
// MPEG-TS channel.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QOpenGLWidget>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

#include "app/features/live/live_screen.h"
#include "app/services/player/player_clock.h"
#include "app/services/player/player_release_queue.h"
#include "app/services/player/video_player_service.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/theme/theme_controller.h"
#include "app/features/player/player_test_support.h"
#include "app/features/player/video_player_widget.h"
#include "platform/core/errors.h"
#include "platform/media/media_engine.h"
#include "platform/media/video_image_view.h"
#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"
#include "support/catalogue/live_streams.h"
#include "support/catalogue/service_clock.h"
#include "support/fake_service.h"
#include "support/media/await_within.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
namespace live_streams = testing::live_streams;

// A 4 s clip (two 2 s segments per loop) and its MPEG-TS form, as
// make-sample-media.sh makes the demo's.
bool makeLiveClip(const QString& folder) {
  const QString mp4 = folder + QStringLiteral("/loop.mp4");
  const QStringList make = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi",
                            "-i", "testsrc2=size=160x90:rate=25:duration=4", "-c:v", "libx264",
                            "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", "50", mp4};
  const QStringList segments = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", mp4,
                                "-c", "copy", "-f", "hls", "-hls_time", "2", "-hls_list_size", "0",
                                "-hls_segment_filename", folder + "/loop-hls/seg%d.ts",
                                folder + "/loop-hls/index.m3u8"};
  const QStringList stream = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-i", mp4,
                              "-c", "copy", "-f", "mpegts", folder + "/loop.ts"};
  QDir(folder).mkpath(QStringLiteral("loop-hls"));
  for (const QStringList& arguments : {make, segments, stream}) {
    if (QProcess::execute(QStringLiteral("ffmpeg"), arguments) != 0) return false;
  }
  return true;
}

QCoro::Task<Json> displayLiveCatalog() {
  Json hls = Json::object();
  hls["id"] = "loop-hls";
  hls["name"] = "循环直播";
  hls["originalUrl"] = "https://site.test/live/hls";
  hls["sourceCode"] = "lanyu-live";
  Json ts = hls;
  ts["id"] = "loop-ts";
  ts["name"] = "循环流";
  ts["originalUrl"] = "https://site.test/live/ts";
  Json group = Json::object();
  group["name"] = "测试";
  group["channels"] = Json::array({hls, ts});
  Json catalog = Json::object();
  catalog["groups"] = Json::array({group});
  co_return catalog;
}

QCoro::Task<SharedPreferences> displayNoStore() {
  throw platform::StateError("no store");
  co_return SharedPreferences(nullptr, Json::object());
}

class LiveScreenDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(makeLiveClip(media.path()));
    ASSERT_TRUE(service.listen());
    live_streams::serveLiveStreams(service, clock, {QStringLiteral("loop")}, media.path());
    environment.createPlayer = [](platform::MediaPlayerConfiguration configuration) {
      configuration.audioOutput = QStringLiteral("null");
      return createEnginePlayer(std::move(configuration));
    };
    environment.clock = std::make_shared<SystemPlayerClock>();
    environment.log = log;
    environment.releaseQueue = std::make_shared<PlayerReleaseQueue>(log);
    const QString base = service.baseUrl();
    environment.playerService = std::make_shared<VideoPlayerService>(
        [base](QString url, std::optional<QString>) -> QCoro::Task<vorn::Json> {
          vorn::Json reply = vorn::Json::object();
          const QString kind = url.section(u'/', -1);
          reply["url"] = live_streams::streamUrl(base, QStringLiteral("loop"), kind).toStdString();
          co_return reply;
        },
        log);
    window.resize(640, 480);
    new QVBoxLayout(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  void TearDown() override {
    page.reset();
    auto queue = environment.releaseQueue;
    testing::awaitWithin(queue->waitForDesktopVideoPlayersDisposed(), 10s);
  }

  qsizetype requestsOf(const QString& path) const { return service.requestsTo(path).size(); }

  QTemporaryDir media;
  testing::FakeService service;
  testing::ServiceClock clock;
  std::shared_ptr<testing::RecordingPlayerLog> log = std::make_shared<testing::RecordingPlayerLog>();
  VideoPlayerEnvironment environment;
  ThemeController theme;
  QWidget window;
  std::unique_ptr<LiveScreen> page;
};

TEST_F(LiveScreenDisplayTest, LivePlaylistPlaysPastItsLoopAndTheNextChannelKeyKeepsThePlayer) {
  LiveScreenServices services;
  services.fetchCatalog = [] { return displayLiveCatalog(); };
  services.openPreferences = [] { return displayNoStore(); };
  services.clock = environment.clock;
  page = std::make_unique<LiveScreen>(true, services, environment, theme, &window);
  window.layout()->addWidget(page.get());
  // Without a store the catalogue cannot be kept, so nothing is selected by
  // itself: the user taps the first channel.
  QWidget* first = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (first = page->findChild<QWidget*>(QStringLiteral("liveChannelTile0"))) != nullptr; }, testing::kWaitLimitMs));
  QTest::mouseClick(first, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->player() != nullptr; }, testing::kWaitLimitMs));
  VideoPlayerWidget* player = page->player();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->state()._isReady; }, testing::kWaitLimitMs))
      << player->state()._errorMessage.toStdString();

  // Both segments of the loop, then the first again: the clip's end passed.
  const QString segment0 = QStringLiteral("/live-hls/loop/seg0.ts");
  const QString segment1 = QStringLiteral("/live-hls/loop/seg1.ts");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return requestsOf(segment0) >= 2 && requestsOf(segment1) >= 1; }, testing::kWaitLimitMs));
  QTest::qWait(1000);
  EXPECT_FALSE(player->state()._hasError) << player->state()._errorMessage.toStdString();
  EXPECT_FALSE(player->reportState().completionHandled());

  // "]" on the player: the next channel, in the same player.
  // The picture's stage holds the player's keyboard focus.
  QWidget* keys = player->videoView()->focusProxy();
  ASSERT_NE(keys, nullptr);
  keys->setFocus(Qt::MouseFocusReason);
  QSignalSpy switched(player, &VideoPlayerWidget::mediaSwitchEnded);
  QKeyEvent press(QEvent::KeyPress, Qt::Key_BracketRight, Qt::NoModifier, QStringLiteral("]"));
  QApplication::sendEvent(keys, &press);
  EXPECT_EQ(player->operationMessage().value_or(QString()), QStringLiteral("切换到下一频道"));
  const QString stream = QStringLiteral("/live-ts/loop.ts");
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsOf(stream) >= 1; }, testing::kWaitLimitMs));
  EXPECT_EQ(page->player(), player);
  for (const auto& request : service.requestsTo(stream)) {
    EXPECT_EQ(request.header("X-Is-Live"), QByteArray("1"));
  }
  // The stream opens and plays in the same player.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !switched.isEmpty(); }, testing::kWaitLimitMs));
  QTest::qWait(500);
  EXPECT_TRUE(player->state()._isReady);
  EXPECT_FALSE(player->state()._hasError) << player->state()._errorMessage.toStdString();
  EXPECT_EQ(requestsOf(stream), 1);
}

// The channel's picture is drawn into images: once an OpenGL surface joins a
// window, Qt composes the whole window through OpenGL for good, so every page
// shown after leaving the live page would keep the (software) GL busy.
TEST_F(LiveScreenDisplayTest, APlayedChannelLeavesTheWindowComposedWithoutOpenGl) {
  if (!platform::VideoSurface::isPlatformComposing()) GTEST_SKIP() << "no composing platform";
  LiveScreenServices services;
  services.fetchCatalog = [] { return displayLiveCatalog(); };
  services.openPreferences = [] { return displayNoStore(); };
  services.clock = environment.clock;
  auto* pages = new QStackedWidget(&window);
  window.layout()->addWidget(pages);
  auto* other = new QWidget(pages);
  pages->addWidget(other);
  page = std::make_unique<LiveScreen>(true, services, environment, theme);
  pages->addWidget(page.get());
  pages->setCurrentWidget(page.get());
  QWidget* first = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return (first = page->findChild<QWidget*>(QStringLiteral("liveChannelTile0"))) != nullptr; }, testing::kWaitLimitMs));
  QTest::mouseClick(first, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return page->player() != nullptr; }, testing::kWaitLimitMs));
  QPointer<VideoPlayerWidget> player = page->player();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->state()._isReady; }, testing::kWaitLimitMs))
      << player->state()._errorMessage.toStdString();
  platform::VideoView* view = player->videoView();
  // The picture is an image view, not an OpenGL surface.
  EXPECT_TRUE(QTest::qWaitFor([&] { return view->imagePicture() != nullptr; }, testing::kWaitLimitMs));
  EXPECT_EQ(view->surface(), nullptr);

  pages->setCurrentWidget(other);
  page->setPageActive(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.isNull(); }, testing::kWaitLimitMs));
  QTest::qWait(200);
  EXPECT_EQ(window.findChild<QOpenGLWidget*>(), nullptr);
  ASSERT_NE(window.windowHandle(), nullptr);
  EXPECT_NE(window.windowHandle()->surfaceType(), QSurface::OpenGLSurface);
}

}  // namespace
}  // namespace vorn
