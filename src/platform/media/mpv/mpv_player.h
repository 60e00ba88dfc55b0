#pragma once

#include <QFuture>
#include <QPromise>
#include <QVariant>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "platform/media/media_player.h"
#include "platform/media/media_player_configuration.h"

struct mpv_handle;

namespace vorn::platform {

namespace mpv {
struct MpvSession;
}

// The engine player over libmpv: one engine handle per player. Engine events
// are drained on the GUI thread; the engine's wake-up call only posts there.
class MpvPlayer final : public MediaPlayer {
  Q_OBJECT

 public:
  // Fails with Error when the engine cannot be created.
  explicit MpvPlayer(const MediaPlayerConfiguration& configuration = {}, QObject* parent = nullptr);
  ~MpvPlayer() override;

  QCoro::Task<void> open(Media media, bool play) override;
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

  // The engine's current value of a property or option, e.g. to check how a
  // player was set up. Fails with Error when the engine has no such property.
  QCoro::Task<QVariant> engineProperty(QString name);

  bool isReleased() const override { return released_; }
  const MediaPlayerState& state() const override { return state_; }

  void setVideoOutput(const VideoOutputSettings& settings) override;
  std::unique_ptr<VideoRenderer> createVideoRenderer() override;
  std::unique_ptr<VideoImageRenderer> createVideoImageRenderer() override;

 private:
  // Outcome of one asynchronous engine request.
  struct Reply {
    int error = 0;  // engine error code; kReleasedCode once released
    QVariant result;
  };
  struct PendingOpen;
  struct EngineEvent;
  static constexpr int kReleasedCode = 1;

  static void onWakeup(void* player);
  void drainEvents();
  void handleEvent(const EngineEvent& event);
  void handlePropertyChange(const EngineEvent& event);
  void handleFileStarted(int64_t entryId);
  void handleFileLoaded();
  void handleFileEnded(const EngineEvent& event);
  void checkStreamBroken();
  void reportError(const QString& message);
  void settleOpen(std::exception_ptr failure);
  void checkLoadOutcome();

  QFuture<Reply> command(const QVariantList& arguments);
  QFuture<Reply> setProperty(const char* name, const QVariant& value);
  QFuture<Reply> getProperty(const QByteArray& name);
  // Gives the reply of the request that `submit` sends under the given id
  // (its mpv error code when sending failed, or the released code).
  QFuture<Reply> sendAsync(const std::function<int(mpv_handle*, uint64_t)>& submit);
  QCoro::Task<void> run(QVariantList arguments, QString what);
  QCoro::Task<void> assign(const char* name, QVariant value, QString what);
  void assignQuietly(const char* name, const QVariant& value);
  void ensureAlive() const;
  void detachEngine();

  void updatePlaying();
  void updateCompleted();
  void resetMediaState();

  MediaPlayerConfiguration configuration_;
  std::shared_ptr<mpv::MpvSession> session_;
  std::atomic<bool> drainPosted_{false};
  bool released_ = false;
  QFuture<void> terminated_;

  uint64_t nextRequestId_ = 1;
  std::map<uint64_t, QPromise<Reply>> pending_;

  std::shared_ptr<PendingOpen> open_;
  int64_t startedEntry_ = -1;  // entry of the last start-file event
  int64_t loadedEntry_ = -1;   // entry of the last file-loaded event
  int64_t endedEntry_ = -1;    // entry of the last end-file event, with its outcome
  int endedReason_ = 0;
  int endedError_ = 0;

  bool fileLoaded_ = false;
  bool paused_ = true;
  bool eofReached_ = false;
  bool errorReported_ = false;  // for the current media
  MediaPlayerState state_;
  std::optional<VideoOutputSettings> videoOutput_;
};

}  // namespace vorn::platform
