#pragma once

#include "platform/platform_api.h"
#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "platform/media/media.h"
#include "platform/media/media_player_state.h"
#include "platform/media/media_tracks.h"
#include "platform/media/video_output_settings.h"
#include "platform/media/video_image_renderer.h"
#include "platform/media/video_params.h"
#include "platform/media/video_renderer.h"

namespace vorn::platform {

// An engine player: one media at a time, every operation awaitable, and one
// report stream (signal) per state member. Streams deliver only values that
// differ from the previous one, except the video parameters. After release()
// every operation fails with StateError(kReleasedError) and no stream emits.
class VORN_PLATFORM_API MediaPlayer : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* kReleasedError = "media player released";
  // Reported when a loaded media reaches its end of file short of its
  // duration: the stream broke off.
  static constexpr const char* kStreamBrokenError = "media stream broke off";

  using QObject::QObject;
  ~MediaPlayer() override;

  // Opens `media` (an http or https address or a local file) and completes
  // when it is loaded; fails when loading ends with an error or another open,
  // stop or release replaces it. The headers go with every request for it.
  virtual QCoro::Task<void> open(Media media, bool play) = 0;
  virtual QCoro::Task<void> play() = 0;
  virtual QCoro::Task<void> pause() = 0;
  // Unloads the media.
  virtual QCoro::Task<void> stop() = 0;
  virtual QCoro::Task<void> seek(std::chrono::microseconds position) = 0;
  // Fails when the engine refuses the rate.
  virtual QCoro::Task<void> setRate(double rate) = 0;
  // 0..100; values outside are clamped.
  virtual QCoro::Task<void> setVolume(double volume) = 0;
  // A track id of the current lists: "auto", "no" or one of the media's.
  virtual QCoro::Task<void> setAudioTrack(QString trackId) = 0;
  virtual QCoro::Task<void> setSubtitleTrack(QString trackId) = 0;
  // PNG image of the current video frame without subtitles; empty when there
  // is no frame.
  virtual QCoro::Task<QByteArray> screenshot() = 0;
  // Ends the player. Safe to call more than once; later calls wait for the
  // first one.
  virtual QCoro::Task<void> release() = 0;

  virtual bool isReleased() const = 0;
  virtual const MediaPlayerState& state() const = 0;

  // Picture side, used by the video surface.
  virtual void setVideoOutput(const VideoOutputSettings& settings) = 0;
  // A renderer for one surface; nullptr when the player has no picture.
  virtual std::unique_ptr<VideoRenderer> createVideoRenderer() = 0;
  // A renderer into images in memory; nullptr when the player has no picture
  // or cannot draw without OpenGL.
  virtual std::unique_ptr<VideoImageRenderer> createVideoImageRenderer() { return nullptr; }

 signals:
  void positionChanged(std::chrono::microseconds position);
  void durationChanged(std::chrono::microseconds duration);
  void bufferChanged(std::chrono::microseconds buffer);
  // True once the end of the media is really reached; false again after a
  // seek back or another media.
  void completedChanged(bool completed);
  void playingChanged(bool playing);
  void volumeChanged(double volume);
  void rateChanged(double rate);
  void videoParamsChanged(const vorn::platform::VideoParams& params);
  void tracksChanged(const vorn::platform::MediaTracks& tracks);
  void widthChanged(std::optional<int> width);
  void heightChanged(std::optional<int> height);
  // A media that had loaded failed afterwards: it broke off before its end
  // (kStreamBrokenError) or the engine ended it with an error ("media
  // playback failed: ..."). At most once per media; the open's own failures
  // go to the open.
  void errorOccurred(const QString& message);
  // Once, when release() starts; nothing is reported after it.
  void released();
};

}  // namespace vorn::platform
