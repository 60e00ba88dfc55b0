#include "platform/media/mpv/mpv_player.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>
#include <QTcpServer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>

#include "platform/core/errors.h"
#include "platform/media/media_address.h"
#include "support/media/await_within.h"
#include "support/media/media_clips.h"
#include "support/media/media_http_server.h"
#include "support/wait_limit.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using testing::awaitWithin;
using testing::failureOf;
using testing::MediaClips;
using testing::MediaHttpServer;

MediaPlayerConfiguration silentConfiguration() {
  MediaPlayerConfiguration configuration;
  configuration.videoOutput = QStringLiteral("null");
  configuration.audioOutput = QStringLiteral("null");
  return configuration;
}

class MpvPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clips_ = &MediaClips::get();
    server_.addFile(QStringLiteral("/clip15.mp4"), clips_->clip15());
    server_.addFile(QStringLiteral("/clip50.mp4"), clips_->clip50());
    server_.addFile(QStringLiteral("/tracks.mkv"), clips_->tracksClip(), "video/x-matroska");
  }

  void TearDown() override { awaitWithin(player_.release()); }

  Media served(const QString& path, QMap<QString, QString> headers = {}) {
    return Media{server_.url(path), std::move(headers)};
  }

  // The open completes when the file is loaded; its duration report may
  // come right after.
  long long durationSeconds() {
    QTest::qWaitFor([&] { return player_.state().duration.count() > 0; }, 5000);
    return player_.state().duration.count() / 1'000'000;
  }

  const MediaClips* clips_ = nullptr;
  MediaHttpServer server_;
  MpvPlayer player_{silentConfiguration()};
};

TEST_F(MpvPlayerTest, OpensOnlyWithTheRequiredHeadersAndPassesThemUnchanged) {
  server_.requireHeader("Referer", "https://example.test/play?a=1,b=2");
  server_.requireHeader("X-Token", "abc, def");

  EXPECT_EQ(failureOf(player_.open(served(QStringLiteral("/clip15.mp4")), false))
                .rfind("media open failed", 0),
            0u);

  awaitWithin(player_.open(
      served(QStringLiteral("/clip15.mp4"),
             {{QStringLiteral("Referer"), QStringLiteral("https://example.test/play?a=1,b=2")},
              {QStringLiteral("X-Token"), QStringLiteral("abc, def")}}),
      false));
  EXPECT_EQ(durationSeconds(), 15);
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_EQ(requests.last().headers.value("x-token"), "abc, def");
}

TEST_F(MpvPlayerTest, OpensASignedAddressWithCharactersThatNeedEncoding) {
  server_.addFile(QStringLiteral("/clip15.mp4?sig=%7Ba%7D%7Cb%5Ec%22"), clips_->clip15());
  awaitWithin(player_.open(served(QStringLiteral("/clip15.mp4?sig={a}|b^c\"")), false));
  EXPECT_EQ(durationSeconds(), 15);
  EXPECT_EQ(server_.requests().last().path, "/clip15.mp4?sig=%7Ba%7D%7Cb%5Ec%22");
}

TEST_F(MpvPlayerTest, HeadersOfOneOpenDoNotStickToTheNext) {
  awaitWithin(player_.open(
      served(QStringLiteral("/clip15.mp4"), {{QStringLiteral("X-Token"), QStringLiteral("t")}}),
      false));
  awaitWithin(player_.open(served(QStringLiteral("/clip50.mp4")), false));
  const auto requests = server_.requests();
  ASSERT_FALSE(requests.isEmpty());
  EXPECT_EQ(requests.last().path, "/clip50.mp4");
  EXPECT_FALSE(requests.last().headers.contains("x-token"));
}

TEST_F(MpvPlayerTest, FailsTheOpenOfADeadAddressOrAMissingFile) {
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const quint16 deadPort = closed.serverPort();
  closed.close();
  server_.setStatus(QStringLiteral("/gone.mp4"), 404);

  for (const QString& address :
       {QStringLiteral("http://127.0.0.1:%1/clip15.mp4").arg(deadPort),
        server_.url(QStringLiteral("/gone.mp4")), clips_->folder() + QStringLiteral("/none.mp4")}) {
    SCOPED_TRACE(address.toStdString());
    EXPECT_EQ(failureOf(player_.open(Media{address, {}}, true)).rfind("media open failed", 0), 0u);
    EXPECT_FALSE(player_.state().playing);
  }
}

TEST_F(MpvPlayerTest, RefusesAddressesAndHeadersThatMustNotReachTheEngine) {
  const QString refusedAddresses[] = {
      QStringLiteral("ftp://127.0.0.1/clip.mp4"),
      QStringLiteral("ytdl://something"),
      QStringLiteral("lavfi://testsrc"),
      QStringLiteral("av://lavfi:testsrc"),
      QStringLiteral("clip15.mp4"),
      QStringLiteral("-"),
      QStringLiteral(""),
      server_.url(QStringLiteral("/clip15.mp4 HTTP/1.1\r\nX-Evil: 1")),
      QStringLiteral("//server/share/clip.mp4"),
  };
  for (const QString& address : refusedAddresses) {
    SCOPED_TRACE(address.toStdString());
    EXPECT_EQ(failureOf(player_.open(Media{address, {}}, true)), kUnsupportedAddressError);
  }
  const QMap<QString, QString> refusedHeaders[] = {
      {{QStringLiteral("X-A"), QStringLiteral("1\r\nX-Evil: 2")}},
      {{QStringLiteral("X-A"), QStringLiteral("1\n")}},
      {{QStringLiteral("X-A"), QString(QChar(u'\0'))}},
      {{QStringLiteral("X-A\r\nX-Evil"), QStringLiteral("1")}},
      {{QStringLiteral(""), QStringLiteral("1")}},
      {{QStringLiteral("X-A: b"), QStringLiteral("1")}},
  };
  for (const auto& headers : refusedHeaders) {
    EXPECT_EQ(failureOf(player_.open(served(QStringLiteral("/clip15.mp4"), headers), true)),
              kInvalidHeaderError);
  }
  EXPECT_TRUE(server_.requests().isEmpty());
}

TEST_F(MpvPlayerTest, OpensLocalFilesByPathAndByFileAddress) {
  awaitWithin(player_.open(Media{clips_->clip15(), {}}, false));
  EXPECT_EQ(durationSeconds(), 15);
  awaitWithin(player_.open(Media{QUrl::fromLocalFile(clips_->clip50()).toString(), {}}, false));
  EXPECT_EQ(durationSeconds(), 50);
}

TEST_F(MpvPlayerTest, ReportsDurationAndPositionsBeforeOneCompletionAtTheEnd) {
  QStringList reports;
  std::chrono::microseconds lastPosition{0};
  int completions = 0;
  QObject::connect(&player_, &MediaPlayer::durationChanged, [&](auto duration) {
    if (duration.count() > 0) reports.append(QStringLiteral("duration"));
  });
  QObject::connect(&player_, &MediaPlayer::positionChanged, [&](auto position) {
    if (position > 12s && (reports.isEmpty() || reports.last() != u"position")) {
      reports.append(QStringLiteral("position"));
    }
    lastPosition = position;
  });
  QObject::connect(&player_, &MediaPlayer::completedChanged, [&](bool completed) {
    if (completed) {
      ++completions;
      reports.append(QStringLiteral("completed"));
    }
  });
  QObject::connect(&player_, &MediaPlayer::errorOccurred,
                   [&] { reports.append(QStringLiteral("error")); });

  awaitWithin(player_.open(served(QStringLiteral("/clip15.mp4")), false));
  awaitWithin(player_.seek(12s));
  awaitWithin(player_.setRate(4.0));
  awaitWithin(player_.play());
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().completed; }, testing::kWaitLimitMs));
  QTest::qWait(300);

  EXPECT_EQ(reports, (QStringList{QStringLiteral("duration"), QStringLiteral("position"),
                                  QStringLiteral("completed")}));
  EXPECT_EQ(completions, 1);
  EXPECT_GE(lastPosition, 14s);
  EXPECT_FALSE(player_.state().playing);
}

TEST_F(MpvPlayerTest, AMediaThatEndsBeforeItsDurationIsNoCompletion) {
  // The first third of the clip: its header still announces 50 s.
  QTemporaryDir folder;
  const QString truncated = folder.filePath(QStringLiteral("truncated.mp4"));
  QFile source(clips_->clip50());
  ASSERT_TRUE(source.open(QIODevice::ReadOnly));
  QFile target(truncated);
  ASSERT_TRUE(target.open(QIODevice::WriteOnly));
  target.write(source.read(source.size() / 3));
  target.close();
  QSignalSpy completions(&player_, &MediaPlayer::completedChanged);
  QSignalSpy errors(&player_, &MediaPlayer::errorOccurred);

  awaitWithin(player_.open(Media{truncated, {}}, false));
  EXPECT_EQ(durationSeconds(), 50);
  awaitWithin(player_.setRate(32.0));
  awaitWithin(player_.play());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player_.state().playing; }, testing::kWaitLimitMs));

  EXPECT_LT(player_.state().position, 30s);
  EXPECT_TRUE(completions.isEmpty());
  EXPECT_FALSE(player_.state().completed);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, testing::kWaitLimitMs));
  EXPECT_EQ(errors.first().first().toString(), MediaPlayer::kStreamBrokenError);
}

TEST_F(MpvPlayerTest, AServedStreamThatBreaksOffAfterItsOpenIsReportedOnce) {
  // The connection drops a third into the clip, and every reconnect drops too.
  server_.failAt(QStringLiteral("/clip50.mp4"), QFileInfo(clips_->clip50()).size() / 3);
  QSignalSpy errors(&player_, &MediaPlayer::errorOccurred);
  awaitWithin(player_.open(served(QStringLiteral("/clip50.mp4")), true));
  awaitWithin(player_.setRate(16.0));
  EXPECT_TRUE(errors.isEmpty());

  // The engine reconnects with growing pauses (about 11 s) before it gives up.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 40000));
  EXPECT_EQ(errors.first().first().toString(), MediaPlayer::kStreamBrokenError);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !player_.state().playing; }, testing::kWaitLimitMs));
  EXPECT_FALSE(player_.state().completed);
  awaitWithin(player_.seek(1s));  // back into what arrived, and to its end again
  awaitWithin(player_.play());
  QTest::qWait(1500);
  EXPECT_EQ(errors.size(), 1);
}

TEST_F(MpvPlayerTest, SeeksWhilePausedAndPlaysAgainAfterTheEnd) {
  awaitWithin(player_.open(Media{clips_->clip50(), {}}, false));
  awaitWithin(player_.seek(30s));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().position >= 29s; }, testing::kWaitLimitMs));
  EXPECT_LE(player_.state().position, 31s);
  EXPECT_FALSE(player_.state().playing);

  awaitWithin(player_.seek(49s));
  awaitWithin(player_.play());
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().completed; }, testing::kWaitLimitMs));
  awaitWithin(player_.play());
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().position < 5s; }, testing::kWaitLimitMs));
  EXPECT_TRUE(player_.state().playing);
  EXPECT_FALSE(player_.state().completed);
}

TEST_F(MpvPlayerTest, RateTheEngineRefusesFailsAndLeavesTheRate) {
  awaitWithin(player_.open(Media{clips_->clip15(), {}}, false));
  QSignalSpy rates(&player_, &MediaPlayer::rateChanged);
  for (double refused : {0.0, -1.0, 1000.0, std::nan("")}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(failureOf(player_.setRate(refused)).rfind("set rate failed", 0), 0u);
  }
  awaitWithin(player_.setRate(1.5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rates.isEmpty(); }, testing::kWaitLimitMs));
  EXPECT_EQ(rates.size(), 1);
  EXPECT_DOUBLE_EQ(player_.state().rate, 1.5);
}

TEST_F(MpvPlayerTest, VolumeIsKeptWithinZeroToHundred) {
  awaitWithin(player_.setVolume(150));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().volume == 100; }, testing::kWaitLimitMs));
  awaitWithin(player_.setVolume(-3));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().volume == 0; }, testing::kWaitLimitMs));
  awaitWithin(player_.setVolume(37.5));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().volume == 37.5; }, testing::kWaitLimitMs));
}

TEST_F(MpvPlayerTest, TrackListsStartWithThePlaceholdersAndFollowTheChoice) {
  QSignalSpy trackReports(&player_, &MediaPlayer::tracksChanged);
  awaitWithin(player_.open(served(QStringLiteral("/tracks.mkv")), false));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().tracks.subtitle.size() == 3; }, testing::kWaitLimitMs));

  const MediaTracks& tracks = player_.state().tracks;
  const auto ids = [](const QList<MediaTrack>& list) {
    QStringList result;
    for (const MediaTrack& track : list) result.append(track.id);
    return result;
  };
  EXPECT_EQ(ids(tracks.video), (QStringList{"auto", "no", "1"}));
  EXPECT_EQ(ids(tracks.audio), (QStringList{"auto", "no", "1", "2"}));
  EXPECT_EQ(ids(tracks.subtitle), (QStringList{"auto", "no", "1"}));
  EXPECT_EQ(tracks.audio[2].title, QStringLiteral("国语"));
  EXPECT_EQ(tracks.audio[2].language, QStringLiteral("chi"));
  EXPECT_EQ(tracks.audio[3].language, QStringLiteral("eng"));
  EXPECT_EQ(tracks.audio[2].codec, QStringLiteral("aac"));
  EXPECT_EQ(tracks.subtitle[2].title, QStringLiteral("中文"));
  EXPECT_FALSE(tracks.audio[0].title.has_value());
  EXPECT_FALSE(trackReports.isEmpty());

  awaitWithin(player_.setAudioTrack(QStringLiteral("2")));
  awaitWithin(player_.setSubtitleTrack(QStringLiteral("no")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().audioTrackId == u"2"; }, testing::kWaitLimitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().subtitleTrackId == u"no"; }, testing::kWaitLimitMs));
  EXPECT_EQ(failureOf(player_.setAudioTrack(QStringLiteral("1; quit"))), "unknown track id");
}

TEST_F(MpvPlayerTest, ScreenshotIsAPngOfTheClipsSize) {
  EXPECT_TRUE(awaitWithin(player_.screenshot()).isEmpty());  // nothing open

  awaitWithin(player_.open(Media{clips_->clip15(), {}}, false));
  awaitWithin(player_.seek(3s));
  // The frame at the new position is decoded a little after the seek.
  QByteArray png;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        png = awaitWithin(player_.screenshot());
        return !png.isEmpty();
      }, testing::kWaitLimitMs));
  ASSERT_TRUE(png.startsWith("\x89PNG"));
  const QImage image = QImage::fromData(png, "PNG");
  EXPECT_EQ(image.size(), QSize(MediaClips::kWidth, MediaClips::kHeight));
}

TEST_F(MpvPlayerTest, ReportsPictureSizeAndVideoParameters) {
  QSignalSpy widths(&player_, &MediaPlayer::widthChanged);
  QSignalSpy params(&player_, &MediaPlayer::videoParamsChanged);
  awaitWithin(player_.open(Media{clips_->clip15(), {}}, true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().height.has_value(); }, testing::kWaitLimitMs));
  EXPECT_EQ(player_.state().width, MediaClips::kWidth);
  EXPECT_EQ(player_.state().height, MediaClips::kHeight);
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return player_.state().videoParams.displayHeight.has_value(); }, testing::kWaitLimitMs));
  EXPECT_EQ(player_.state().videoParams.width, MediaClips::kWidth);
  EXPECT_EQ(player_.state().videoParams.displayHeight, MediaClips::kHeight);
  EXPECT_EQ(widths.size(), 1);
  EXPECT_FALSE(params.isEmpty());
}

TEST_F(MpvPlayerTest, StopUnloadsWithoutACompletion) {
  QSignalSpy completions(&player_, &MediaPlayer::completedChanged);
  awaitWithin(player_.open(Media{clips_->clip15(), {}}, true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player_.state().position > 200ms; }, testing::kWaitLimitMs));
  awaitWithin(player_.stop());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player_.state().playing; }, testing::kWaitLimitMs));
  QTest::qWait(200);
  EXPECT_EQ(player_.state().position, 0s);
  EXPECT_EQ(player_.state().duration, 0s);
  EXPECT_TRUE(completions.isEmpty());
}

TEST_F(MpvPlayerTest, ANewerOpenReplacesOneStillLoading) {
  server_.stallAt(QStringLiteral("/clip50.mp4"), 0);
  auto stalled = player_.open(served(QStringLiteral("/clip50.mp4")), true);
  QTest::qWait(100);
  awaitWithin(player_.open(Media{clips_->clip15(), {}}, false));
  EXPECT_EQ(failureOf(std::move(stalled)), "media open replaced");
  EXPECT_EQ(durationSeconds(), 15);
}

TEST(MpvPlayerConfigurationTest, DecoderThreadsReachTheEngineAndZeroLeavesThemToTheDecoder) {
  struct Case {
    int threads;
    qlonglong engine;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{-3, 0}}) {
    SCOPED_TRACE(c.threads);
    MediaPlayerConfiguration configuration = silentConfiguration();
    configuration.decoderThreads = c.threads;
    MpvPlayer player(configuration);
    EXPECT_EQ(awaitWithin(player.engineProperty(QStringLiteral("vd-lavc-threads"))).toLongLong(),
              c.engine);
    awaitWithin(player.release());
  }
}

TEST(MpvPlayerConfigurationTest, ReadingAnUnknownOrReleasedPropertyFails) {
  MpvPlayer player(silentConfiguration());
  EXPECT_EQ(failureOf(player.engineProperty(QStringLiteral("no-such-property"))),
            "reading no-such-property failed: property not found");
  awaitWithin(player.release());
  EXPECT_EQ(failureOf(player.engineProperty(QStringLiteral("vd-lavc-threads"))),
            MediaPlayer::kReleasedError);
}

QStringList* capturedLines = nullptr;

void captureLine(QtMsgType, const QMessageLogContext&, const QString& message) {
  if (capturedLines) capturedLines->append(message);
}

TEST(MpvPlayerLogTest, EngineLinesCarryNeitherTheAddressNorItsQuery) {
  MediaHttpServer server;
  server.addFile(QStringLiteral("/clip15.mp4?sig=SECRET-7f3a"), MediaClips::get().clip15());
  MediaPlayerConfiguration configuration = silentConfiguration();
  configuration.logLevel = QStringLiteral("trace");  // the request lines too
  QStringList lines;
  capturedLines = &lines;
  const QtMessageHandler previous = qInstallMessageHandler(captureLine);
  {
    MpvPlayer player(configuration);
    awaitWithin(player.open(Media{server.url(QStringLiteral("/clip15.mp4?sig=SECRET-7f3a")), {}},
                            false));
    awaitWithin(player.release());
  }
  qInstallMessageHandler(previous);
  capturedLines = nullptr;

  EXPECT_FALSE(lines.filter(QStringLiteral("GET /clip15.mp4?[REDACTED]")).isEmpty());
  EXPECT_TRUE(lines.filter(QStringLiteral("SECRET")).isEmpty());
}

TEST(MpvPlayerReleaseTest, ReleaseDuringAnOpenFailsItAndEveryLaterOperation) {
  MediaHttpServer server;
  server.addFile(QStringLiteral("/clip15.mp4"), MediaClips::get().clip15());
  server.stallAt(QStringLiteral("/clip15.mp4"), 0);
  MpvPlayer player(silentConfiguration());
  QSignalSpy positions(&player, &MediaPlayer::positionChanged);
  QSignalSpy playing(&player, &MediaPlayer::playingChanged);
  QSignalSpy volumes(&player, &MediaPlayer::volumeChanged);

  auto opening = player.open(Media{server.url(QStringLiteral("/clip15.mp4")), {}}, true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().isEmpty(); }, testing::kWaitLimitMs));
  player.setVolume(50);  // its reply is still on the way
  auto released = player.release();
  auto releasedAgain = player.release();
  EXPECT_TRUE(player.isReleased());
  awaitWithin(std::move(released));
  awaitWithin(std::move(releasedAgain));
  EXPECT_EQ(failureOf(std::move(opening)), MediaPlayer::kReleasedError);

  positions.clear();
  playing.clear();
  volumes.clear();
  EXPECT_EQ(failureOf(player.play()), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(player.pause()), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(player.stop()), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(player.seek(1s)), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(player.setRate(1)), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(player.setVolume(10)), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(player.setAudioTrack(QStringLiteral("1"))), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(player.setSubtitleTrack(QStringLiteral("no"))), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(player.screenshot()), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(player.open(Media{MediaClips::get().clip15(), {}}, true)),
            MediaPlayer::kReleasedError);
  EXPECT_EQ(player.createVideoRenderer(), nullptr);
  QTest::qWait(300);
  EXPECT_TRUE(positions.isEmpty());
  EXPECT_TRUE(playing.isEmpty());
  EXPECT_TRUE(volumes.isEmpty());
}

TEST(MpvPlayerReleaseTest, ReleaseWhilePlayingWithEventsQueuedEmitsNothingMore) {
  MpvPlayer player(silentConfiguration());
  int reportsAfterRelease = 0;
  bool released = false;
  const auto count = [&] {
    if (released) ++reportsAfterRelease;
  };
  QObject::connect(&player, &MediaPlayer::positionChanged, count);
  QObject::connect(&player, &MediaPlayer::playingChanged, count);
  QObject::connect(&player, &MediaPlayer::durationChanged, count);
  awaitWithin(player.open(Media{MediaClips::get().clip15(), {}}, true));
  awaitWithin(player.setRate(8));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.state().position > 500ms; }, testing::kWaitLimitMs));
  // Let the engine queue more events without draining them, then release.
  QThread::msleep(100);
  released = true;
  awaitWithin(player.release());
  QTest::qWait(300);
  EXPECT_EQ(reportsAfterRelease, 0);
}

TEST(MpvPlayerReleaseTest, ReleaseDoesNotWaitForQtsGlobalPool) {
  MpvPlayer player(silentConfiguration());
  awaitWithin(player.open(Media{MediaClips::get().clip15(), {}}, true));
  // Every thread of the global pool busy until the release has finished.
  QThreadPool* global = QThreadPool::globalInstance();
  QSemaphore releaseDone;
  QSemaphore occupied;
  const int threads = global->maxThreadCount();
  for (int i = 0; i < threads; ++i) {
    global->start([&] {
      occupied.release();
      releaseDone.acquire();
    });
  }
  ASSERT_TRUE(occupied.tryAcquire(threads, 5000));
  bool released = false;
  try {
    awaitWithin(player.release(), 5s);
    released = true;
  } catch (const std::exception&) {
  }
  releaseDone.release(threads);
  global->waitForDone();
  EXPECT_TRUE(released);
}

TEST(MpvPlayerReleaseTest, DeletingAPlayerWithOperationsInFlightIsSafe) {
  auto* player = new MpvPlayer(silentConfiguration());
  auto opening = player->open(Media{MediaClips::get().clip15(), {}}, true);
  auto seeking = player->seek(5s);
  delete player;
  EXPECT_EQ(failureOf(std::move(opening)), MediaPlayer::kReleasedError);
  EXPECT_EQ(failureOf(std::move(seeking)), MediaPlayer::kReleasedError);
}

}  // namespace
}  // namespace vorn::platform
