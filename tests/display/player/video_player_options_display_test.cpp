// Screenshots and track choice of the player component over the real engine
// (libmpv) in a window on the test display.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "app/services/player/player_clock.h"
#include "app/services/player/player_release_queue.h"
#include "app/services/player/video_player_service.h"
#include "app/features/player/player_preferences_support.h"
#include "app/features/player/player_test_support.h"
#include "display/player/libmpv_player_environment.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/media_engine.h"
#include "support/media/media_clips.h"
#include "support/media/media_http_server.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::MediaClips;
using testing::MediaHttpServer;

// The system clock's timers with a wall clock that stands still, so that
// screenshots taken one after another fall into the same second.
class StillWallClock final : public PlayerClock {
 public:
  std::chrono::milliseconds now() const override { return std::chrono::milliseconds(1'765'650'309'000); }
  std::unique_ptr<PlayerTimer> startTimer(std::chrono::milliseconds delay,
                                          std::function<void()> onFire) override {
    return system_.startTimer(delay, std::move(onFire));
  }
  QCoro::Task<void> delay(std::chrono::milliseconds delay) override { return system_.delay(delay); }

 private:
  SystemPlayerClock system_;
};

class VideoPlayerOptionsDisplayTest : public ::testing::Test,
                                      public testing::PlayerPreferencesFixture {
 protected:
  void SetUp() override {
    server.addFile(QStringLiteral("/clip15.mp4"), MediaClips::get().clip15());
    server.addFile(QStringLiteral("/tracks.mp4"), MediaClips::get().tracksClip());
    server.addFile(QStringLiteral("/tracks2.mp4"), MediaClips::get().tracksClip());
    environment = testing::libmpvPlayerEnvironment(server, log);
    environment.preferences = &preferences;
    environment.folders = platform::StandardFolders::under(root.path());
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

  VideoPlayerParameters parametersFor(const QString& name) {
    VideoPlayerParameters parameters;
    parameters.url = QStringLiteral("https://site.test/episode/") + name;
    parameters.sourceCode = QStringLiteral("src1");
    parameters.autoPlay = true;
    parameters.title = QStringLiteral("样片: 第1集");
    parameters.onMediaReady = [this] { ++ready; };
    return parameters;
  }
  void create(VideoPlayerParameters parameters) {
    widget = std::make_unique<VideoPlayerWidget>(std::move(parameters), environment, &window);
    window.layout()->addWidget(widget.get());
  }
  bool waitFor(const std::function<bool()>& condition, int ms = testing::kWaitLimitMs) {
    return QTest::qWaitFor(condition, ms);
  }
  QAbstractButton* find(const QString& name) const { return window.findChild<QAbstractButton*>(name); }

  QTemporaryDir root;
  MediaHttpServer server;
  std::shared_ptr<testing::RecordingPlayerLog> log = std::make_shared<testing::RecordingPlayerLog>();
  VideoPlayerEnvironment environment;
  QWidget window;
  std::unique_ptr<VideoPlayerWidget> widget;
  int ready = 0;
};

TEST_F(VideoPlayerOptionsDisplayTest, ScreenshotsAreRealPngFilesWithNumberedNamesInOneSecond) {
  environment.clock = std::make_shared<StillWallClock>();
  // Opened paused at a known point, so that the position part of the names is known and stays:
  // a playing clip may run on for seconds on a busy machine before a pause takes effect.
  VideoPlayerParameters parameters = parametersFor(QStringLiteral("clip15"));
  parameters.autoPlay = false;
  parameters.resumePositionMs = 3500;
  create(std::move(parameters));
  ASSERT_TRUE(waitFor([&] { return ready >= 1 && widget->reportState().resumeApplied(); }));
  ASSERT_FALSE(widget->state()._player->state().playing);
  testing::awaitWithin(widget->takeScreenshot(), 10s);
  testing::awaitWithin(widget->takeScreenshot(), 10s);
  testing::awaitWithin(widget->takeScreenshot(), 10s);
  QStringList files = QDir(environment.folders.downloads).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 3) << files.join(", ").toStdString();
  const std::string names = files.join(", ").toStdString();
  EXPECT_TRUE(files[0].startsWith(QStringLiteral("vorn_样片_ 第1集_00-00-03_"))) << names;
  const QString stamp =
      QDateTime::fromMSecsSinceEpoch(1'765'650'309'000).toString(QStringLiteral("yyyyMMdd_HHmmss"));
  EXPECT_TRUE(files[0].endsWith(u'_' + stamp + QStringLiteral(".png"))) << names;
  const QString base = files[0].chopped(4);
  EXPECT_EQ(files[1], base + "_1.png") << names;
  EXPECT_EQ(files[2], base + "_2.png") << names;
  for (const QString& name : files) {
    QImage image;
    ASSERT_TRUE(image.load(QDir(environment.folders.downloads).filePath(name), "PNG"));
    EXPECT_EQ(image.size(), QSize(MediaClips::kWidth, MediaClips::kHeight));
  }
}

TEST_F(VideoPlayerOptionsDisplayTest, ChosenTracksAreStoredAndTheNextMediaStartsWithThem) {
  create(parametersFor(QStringLiteral("tracks")));
  ASSERT_TRUE(waitFor([&] {
    return ready >= 1 && find(QStringLiteral("playerAudioTracks")) && find(QStringLiteral("playerSubtitleTracks"));
  }));
  find(QStringLiteral("playerAudioTracks"))->click();
  ASSERT_TRUE(waitFor([&] { return window.findChild<QWidget*>(QStringLiteral("audioTrackSheet")); }));
  QAbstractButton* english = nullptr;
  for (auto* row : window.findChildren<QAbstractButton*>()) {
    if (row->objectName().startsWith("trackRow_") && row->text().endsWith("English")) english = row;
  }
  ASSERT_TRUE(english);
  const QString englishId = english->objectName().mid(9);
  english->click();
  ASSERT_TRUE(waitFor([&] { return relay.store.contains("desktop_audio_track_id"); }));
  EXPECT_EQ(relay.store["desktop_audio_track_id"], englishId.toStdString());

  find(QStringLiteral("playerSubtitleTracks"))->click();
  ASSERT_TRUE(waitFor([&] { return find(QStringLiteral("trackRowOff")) != nullptr; }));
  find(QStringLiteral("trackRowOff"))->click();
  ASSERT_TRUE(waitFor([&] { return relay.store.contains("desktop_subtitle_track_id"); }));
  EXPECT_EQ(relay.store["desktop_subtitle_track_id"], "no");

  // The next media starts with both.
  widget->setParameters(parametersFor(QStringLiteral("tracks2")));
  ASSERT_TRUE(waitFor([&] { return ready >= 2; }));
  EXPECT_TRUE(waitFor([&] {
    const auto& state = widget->state()._player->state();
    return state.audioTrackId == englishId && state.subtitleTrackId == QLatin1String("no");
  })) << widget->state()._player->state().audioTrackId.toStdString() << " "
      << widget->state()._player->state().subtitleTrackId.toStdString();
}

}  // namespace
}  // namespace vorn
