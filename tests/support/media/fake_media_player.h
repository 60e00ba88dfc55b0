#pragma once

#include <QColor>
#include <QFuture>
#include <QList>
#include <QPromise>
#include <QVariant>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "platform/media/media_player.h"

namespace vorn::testing {

// A MediaPlayer without an engine for component tests: operations change the
// state and report like the engine would, any of them can be made to fail or
// to wait, and the streams can be driven by hand. It checks addresses and
// headers like the real player and refuses rates the engine refuses.
class FakeMediaPlayer : public platform::MediaPlayer {
  Q_OBJECT

 public:
  enum class Operation {
    Open,
    Play,
    Pause,
    Stop,
    Seek,
    SetRate,
    SetVolume,
    SetAudioTrack,
    SetSubtitleTrack,
    Screenshot,
    Release,
  };
  struct Call {
    Operation operation;
    QVariant argument;  // open: the address; seek: ms; rate, volume: the value; tracks: the id
  };

  explicit FakeMediaPlayer(QObject* parent = nullptr);
  ~FakeMediaPlayer() override;

  // The next call of `operation` fails with platform::Error(message).
  void failNext(Operation operation, QString message);
  // The next call of `operation` waits until proceed(operation).
  void holdNext(Operation operation);
  void proceed(Operation operation);
  void setScreenshot(QByteArray png) { screenshot_ = std::move(png); }
  // Colour the fake renderer fills surfaces with.
  void setFrameColor(const QColor& color) { frameColor_ = color; }
  QColor frameColor() const { return frameColor_; }

  // Reports as the engine would: the state changes and the stream emits
  // (only on a change, except the video parameters).
  void reportPosition(std::chrono::microseconds position);
  void reportDuration(std::chrono::microseconds duration);
  void reportBuffer(std::chrono::microseconds buffer);
  void reportCompleted(bool completed);
  void reportPlaying(bool playing);
  void reportVolume(double volume);
  void reportRate(double rate);
  void reportVideoParams(const platform::VideoParams& params);
  void reportTracks(const platform::MediaTracks& tracks);
  void reportWidth(std::optional<int> width);
  void reportHeight(std::optional<int> height);
  // The stream broke after it opened.
  void reportError(const QString& message);

  QList<Call> calls() const { return calls_; }
  QList<Operation> operations() const;
  int count(Operation operation) const;
  std::optional<platform::Media> openedMedia() const { return opened_; }
  std::optional<platform::VideoOutputSettings> videoOutput() const { return videoOutput_; }

  QCoro::Task<void> open(platform::Media media, bool play) override;
  QCoro::Task<void> play() override;
  QCoro::Task<void> pause() override;
  QCoro::Task<void> stop() override;
  QCoro::Task<void> seek(std::chrono::microseconds position) override;
  QCoro::Task<void> setRate(double rate) override;
  QCoro::Task<void> setVolume(double volume) override;
  QCoro::Task<void> setAudioTrack(QString trackId) override;
  QCoro::Task<void> setSubtitleTrack(QString trackId) override;
  QCoro::Task<QByteArray> screenshot() override;
  QCoro::Task<void> release() override;

  bool isReleased() const override { return released_; }
  const platform::MediaPlayerState& state() const override { return state_; }
  void setVideoOutput(const platform::VideoOutputSettings& settings) override;
  std::unique_ptr<platform::VideoRenderer> createVideoRenderer() override;

 private:
  // Records the call, then applies the scripted hold and failure.
  QCoro::Task<void> begin(Operation operation, QVariant argument);

  platform::MediaPlayerState state_;
  bool released_ = false;
  QList<Call> calls_;
  std::map<Operation, QString> failures_;
  std::map<Operation, bool> holdNext_;
  std::map<Operation, std::vector<QPromise<void>>> held_;
  QByteArray screenshot_;
  QColor frameColor_ = QColor(0x20, 0x80, 0xC0);
  std::optional<platform::Media> opened_;
  std::optional<platform::VideoOutputSettings> videoOutput_;
};

}  // namespace vorn::testing
