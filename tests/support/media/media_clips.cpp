#include "support/media/media_clips.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>

namespace vorn::testing {
namespace {

void ffmpeg(const QStringList& arguments) {
  QProcess process;
  process.start(
      QStringLiteral("ffmpeg"),
      QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")} + arguments);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
      process.exitCode() != 0) {
    qFatal("ffmpeg failed: %s", process.readAllStandardError().constData());
  }
}

QStringList patternInput(int seconds) {
  return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("testsrc=size=160x90:rate=25:duration=%1").arg(seconds)};
}

QStringList toneInput(int seconds, int frequency) {
  return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
          QStringLiteral("sine=frequency=%1:duration=%2").arg(frequency).arg(seconds)};
}

const QStringList kVideoCodec{QStringLiteral("-c:v"),     QStringLiteral("libx264"),
                              QStringLiteral("-preset"),  QStringLiteral("ultrafast"),
                              QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                              QStringLiteral("-g"),       QStringLiteral("25")};
const QStringList kAudioCodec{QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"),
                              QStringLiteral("48k")};

void makeMp4(const QString& path, int seconds) {
  ffmpeg(patternInput(seconds) + toneInput(seconds, 440) + kVideoCodec + kAudioCodec +
         QStringList{QStringLiteral("-movflags"), QStringLiteral("+faststart"),
                     QStringLiteral("-shortest"), path});
}

void makeTracksClip(const QString& folder, const QString& path) {
  const QString subtitles = folder + QStringLiteral("/tracks.srt");
  QFile file(subtitles);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write subtitles");
  file.write(
      "1\n00:00:00,000 --> 00:00:07,000\n第一句字幕\n\n"
      "2\n00:00:07,000 --> 00:00:15,000\n第二句字幕\n");
  file.close();
  ffmpeg(patternInput(15) + toneInput(15, 440) + toneInput(15, 880) +
         QStringList{QStringLiteral("-i"), subtitles} +
         QStringList{QStringLiteral("-map"), QStringLiteral("0:v"), QStringLiteral("-map"),
                     QStringLiteral("1:a"), QStringLiteral("-map"), QStringLiteral("2:a"),
                     QStringLiteral("-map"), QStringLiteral("3:s")} +
         kVideoCodec + kAudioCodec +
         QStringList{QStringLiteral("-c:s"), QStringLiteral("srt"),
                     QStringLiteral("-metadata:s:a:0"), QStringLiteral("language=chi"),
                     QStringLiteral("-metadata:s:a:0"), QStringLiteral("title=国语"),
                     QStringLiteral("-metadata:s:a:1"), QStringLiteral("language=eng"),
                     QStringLiteral("-metadata:s:a:1"), QStringLiteral("title=English"),
                     QStringLiteral("-metadata:s:s:0"), QStringLiteral("language=chi"),
                     QStringLiteral("-metadata:s:s:0"), QStringLiteral("title=中文"),
                     QStringLiteral("-shortest"), path});
}

}  // namespace

MediaClips::MediaClips(QString folder) : folder_(std::move(folder)) {}

const MediaClips& MediaClips::get() {
  // Every test runs in its own process: the clips are made once per version
  // of this recipe and shared through the temporary folder.
  static const MediaClips clips = [] {
    const QString folder = QDir::temp().filePath(QStringLiteral("vorn-media-clips-v2"));
    if (!QDir().mkpath(folder)) qFatal("no temporary folder for media clips");
    QLockFile lock(folder + QStringLiteral("/.lock"));
    lock.setStaleLockTime(0);
    if (!lock.lock()) qFatal("cannot lock the media clip folder");
    MediaClips made(folder);
    const QString done = folder + QStringLiteral("/.done");
    if (!QFile::exists(done)) {
      makeMp4(made.clip2(), 2);
      makeMp4(made.clip15(), 15);
      makeMp4(made.clip50(), 50);
      makeTracksClip(folder, made.tracksClip());
      QFile marker(done);
      if (!marker.open(QIODevice::WriteOnly)) qFatal("cannot mark the media clips done");
    }
    return made;
  }();
  return clips;
}

}  // namespace vorn::testing
