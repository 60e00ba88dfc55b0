#include "support/media/fake_media_player.h"

#include <qcoro/qcorofuture.h>

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPointer>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/media/media_address.h"

namespace vorn::testing {

using platform::MediaPlayer;
using std::chrono::microseconds;

namespace {

// Fills the surface with the player's frame colour; a frame is "new" once
// after initialisation.
class FakeVideoRenderer final : public platform::VideoRenderer {
 public:
  explicit FakeVideoRenderer(FakeMediaPlayer& player) : player_(&player) {}

  void initialize(QOpenGLWidget&, std::function<void()> frameReady) override {
    framePending_ = true;
    frameReady();
  }
  bool render(unsigned, QSize) override {
    if (!player_) return false;
    const QColor color = player_->frameColor();
    QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
    gl->glClearColor(color.redF(), color.greenF(), color.blueF(), 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    const bool drew = framePending_;
    framePending_ = false;
    return drew;
  }
  void shutdown() override { player_ = nullptr; }

 private:
  QPointer<FakeMediaPlayer> player_;
  bool framePending_ = false;
};

}  // namespace

FakeMediaPlayer::FakeMediaPlayer(QObject* parent) : MediaPlayer(parent) {}

FakeMediaPlayer::~FakeMediaPlayer() {
  for (auto& [operation, promises] : held_) {
    for (QPromise<void>& promise : promises) promise.finish();
  }
}

void FakeMediaPlayer::failNext(Operation operation, QString message) {
  failures_[operation] = std::move(message);
}

void FakeMediaPlayer::holdNext(Operation operation) { holdNext_[operation] = true; }

void FakeMediaPlayer::proceed(Operation operation) {
  std::vector<QPromise<void>> promises = std::move(held_[operation]);
  held_.erase(operation);
  for (QPromise<void>& promise : promises) promise.finish();
}

QList<FakeMediaPlayer::Operation> FakeMediaPlayer::operations() const {
  QList<Operation> result;
  for (const Call& call : calls_) result.append(call.operation);
  return result;
}

int FakeMediaPlayer::count(Operation operation) const {
  return static_cast<int>(operations().count(operation));
}

QCoro::Task<void> FakeMediaPlayer::begin(Operation operation, QVariant argument) {
  if (released_ && operation != Operation::Release) throw platform::StateError(kReleasedError);
  calls_.append(Call{operation, std::move(argument)});
  if (holdNext_[operation]) {
    holdNext_[operation] = false;
    QPromise<void> promise;
    promise.start();
    const QFuture<void> resumed = promise.future();
    held_[operation].push_back(std::move(promise));
    QPointer<FakeMediaPlayer> self(this);
    co_await resumed;
    if (!self) throw platform::StateError(kReleasedError);
  }
  if (auto failure = failures_.find(operation); failure != failures_.end()) {
    const QString message = failure->second;
    failures_.erase(failure);
    throw platform::Error(message);
  }
}

QCoro::Task<void> FakeMediaPlayer::open(platform::Media media, bool play) {
  if (released_) throw platform::StateError(kReleasedError);
  platform::engineMediaAddress(media.address);
  platform::engineHeaderFields(media.headers);
  QPointer<FakeMediaPlayer> self(this);
  co_await begin(Operation::Open, media.address);
  if (!self || released_) throw platform::StateError(kReleasedError);
  opened_ = media;
  reportCompleted(false);
  reportPosition(microseconds{0});
  reportPlaying(play);
}

QCoro::Task<void> FakeMediaPlayer::play() {
  QPointer<FakeMediaPlayer> self(this);
  co_await begin(Operation::Play, {});
  if (self) reportPlaying(true);
}

QCoro::Task<void> FakeMediaPlayer::pause() {
  QPointer<FakeMediaPlayer> self(this);
  co_await begin(Operation::Pause, {});
  if (self) reportPlaying(false);
}

QCoro::Task<void> FakeMediaPlayer::stop() {
  QPointer<FakeMediaPlayer> self(this);
  co_await begin(Operation::Stop, {});
  if (!self) co_return;
  opened_.reset();
  reportPlaying(false);
  reportPosition(microseconds{0});
  reportDuration(microseconds{0});
  reportCompleted(false);
}

QCoro::Task<void> FakeMediaPlayer::seek(microseconds position) {
  QPointer<FakeMediaPlayer> self(this);
  co_await begin(Operation::Seek, QVariant::fromValue<qlonglong>(position.count() / 1000));
  if (self) reportPosition(std::max(microseconds{0}, position));
}

QCoro::Task<void> FakeMediaPlayer::setRate(double rate) {
  QPointer<FakeMediaPlayer> self(this);
  co_await begin(Operation::SetRate, rate);
  // The engine's accepted range.
  if (!std::isfinite(rate) || rate < 0.01 || rate > 100) {
    throw platform::Error("set rate failed: unsupported format for accessing property");
  }
  if (self) reportRate(rate);
}

QCoro::Task<void> FakeMediaPlayer::setVolume(double volume) {
  QPointer<FakeMediaPlayer> self(this);
  co_await begin(Operation::SetVolume, volume);
  if (self) reportVolume(std::isfinite(volume) ? std::clamp(volume, 0.0, 100.0) : 100.0);
}

QCoro::Task<void> FakeMediaPlayer::setAudioTrack(QString trackId) {
  QPointer<FakeMediaPlayer> self(this);
  co_await begin(Operation::SetAudioTrack, trackId);
  if (self) state_.audioTrackId = trackId;
}

QCoro::Task<void> FakeMediaPlayer::setSubtitleTrack(QString trackId) {
  QPointer<FakeMediaPlayer> self(this);
  co_await begin(Operation::SetSubtitleTrack, trackId);
  if (self) state_.subtitleTrackId = trackId;
}

QCoro::Task<QByteArray> FakeMediaPlayer::screenshot() {
  co_await begin(Operation::Screenshot, {});
  co_return QByteArray(screenshot_);  // a member would be moved out
}

QCoro::Task<void> FakeMediaPlayer::release() {
  const bool first = !released_;
  released_ = true;
  if (first) {
    emit released();
    co_await begin(Operation::Release, {});
  }
}

void FakeMediaPlayer::setVideoOutput(const platform::VideoOutputSettings& settings) {
  videoOutput_ = settings;
}

std::unique_ptr<platform::VideoRenderer> FakeMediaPlayer::createVideoRenderer() {
  if (released_) return nullptr;
  return std::make_unique<FakeVideoRenderer>(*this);
}

void FakeMediaPlayer::reportPosition(microseconds position) {
  if (released_ || position == state_.position) return;
  state_.position = position;
  emit positionChanged(position);
}

void FakeMediaPlayer::reportDuration(microseconds duration) {
  if (released_ || duration == state_.duration) return;
  state_.duration = duration;
  emit durationChanged(duration);
}

void FakeMediaPlayer::reportBuffer(microseconds buffer) {
  if (released_ || buffer == state_.buffer) return;
  state_.buffer = buffer;
  emit bufferChanged(buffer);
}

void FakeMediaPlayer::reportError(const QString& message) {
  if (!released_) emit errorOccurred(message);
}

void FakeMediaPlayer::reportCompleted(bool completed) {
  if (released_ || completed == state_.completed) return;
  state_.completed = completed;
  emit completedChanged(completed);
}

void FakeMediaPlayer::reportPlaying(bool playing) {
  if (released_ || playing == state_.playing) return;
  state_.playing = playing;
  emit playingChanged(playing);
}

void FakeMediaPlayer::reportVolume(double volume) {
  if (released_ || volume == state_.volume) return;
  state_.volume = volume;
  emit volumeChanged(volume);
}

void FakeMediaPlayer::reportRate(double rate) {
  if (released_ || rate == state_.rate) return;
  state_.rate = rate;
  emit rateChanged(rate);
}

void FakeMediaPlayer::reportVideoParams(const platform::VideoParams& params) {
  if (released_) return;
  state_.videoParams = params;
  emit videoParamsChanged(params);
}

void FakeMediaPlayer::reportTracks(const platform::MediaTracks& tracks) {
  if (released_ || tracks == state_.tracks) return;
  state_.tracks = tracks;
  emit tracksChanged(tracks);
}

void FakeMediaPlayer::reportWidth(std::optional<int> width) {
  if (released_ || width == state_.width) return;
  state_.width = width;
  emit widthChanged(width);
}

void FakeMediaPlayer::reportHeight(std::optional<int> height) {
  if (released_ || height == state_.height) return;
  state_.height = height;
  emit heightChanged(height);
}

}  // namespace vorn::testing
