#include "platform/media/mpv/mpv_player.h"

#include <mpv/client.h>
#include <qcoro/qcorofuture.h>

#include <QBuffer>
#include <QDebug>
#include <QImage>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "platform/core/errors.h"
#include "platform/media/media_address.h"
#include "platform/media/tls_ca_bundle.h"
#include "platform/media/mpv/mpv_image_renderer.h"
#include "platform/media/mpv/mpv_node.h"
#include "platform/media/mpv/mpv_property_values.h"
#include "platform/media/mpv/mpv_renderer.h"
#include "platform/media/mpv/mpv_session.h"
#include "platform/system/free_memory.h"

namespace vorn::platform {
namespace {

using mpv_values::checkedTrackId;
using mpv_values::secondsToMicroseconds;
using mpv_values::trackIdFrom;
using mpv_values::tracksFrom;
using mpv_values::videoParamsFrom;

// Stores `value` in `field`; true when that changed it.
template <class T>
bool changeTo(T& field, T value) {
  if (field == value) return false;
  field = std::move(value);
  return true;
}

using std::chrono::microseconds;

// A completion is real only when the position reached the end; a stream
// that breaks off early also ends in the engine's end-of-file state.
constexpr microseconds kEndTolerance{1'000'000};

enum ObservedProperty : uint64_t {
  kTimePos = 1,
  kDuration,
  kCacheTime,
  kPause,
  kEofReached,
  kVolume,
  kSpeed,
  kTrackList,
  kVideoParams,
  kWidth,
  kHeight,
  kVid,
  kAid,
  kSid,
};

struct Observed {
  ObservedProperty id;
  const char* name;
};

constexpr Observed kObserved[] = {
    {kTimePos, "time-pos"},
    {kDuration, "duration"},
    {kCacheTime, "demuxer-cache-time"},
    {kPause, "pause"},
    {kEofReached, "eof-reached"},
    {kVolume, "volume"},
    {kSpeed, "speed"},
    {kTrackList, "track-list"},
    {kVideoParams, "video-params"},
    {kWidth, "width"},
    {kHeight, "height"},
    {kVid, "vid"},
    {kAid, "aid"},
    {kSid, "sid"},
};

QString engineVideoOutput(const QString& videoOutput) {
  if (videoOutput == u"gpu" || videoOutput == u"libmpv") return QStringLiteral("libmpv");
  if (videoOutput == u"null") return QStringLiteral("null");
  throw InvalidArgumentError("unsupported video output");
}

QByteArray encodePng(const QVariantMap& frame) {
  const int width = frame.value(QStringLiteral("w")).toInt();
  const int height = frame.value(QStringLiteral("h")).toInt();
  const qsizetype stride = frame.value(QStringLiteral("stride")).toLongLong();
  const QString format = frame.value(QStringLiteral("format")).toString();
  const QByteArray data = frame.value(QStringLiteral("data")).toByteArray();
  QImage::Format imageFormat = QImage::Format_Invalid;
  if (format == u"bgr0") imageFormat = QImage::Format_RGB32;
  if (format == u"bgra") imageFormat = QImage::Format_ARGB32_Premultiplied;
  if (format == u"rgba") imageFormat = QImage::Format_RGBA8888_Premultiplied;
  if (format == u"rgb0") imageFormat = QImage::Format_RGBX8888;
  if (imageFormat == QImage::Format_Invalid || width <= 0 || height <= 0 ||
      data.size() < stride * height) {
    return {};
  }
  const QImage view(reinterpret_cast<const uchar*>(data.constData()), width, height, stride,
                    imageFormat);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  if (!view.convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG")) return {};
  return png;
}

// Ending an engine blocks until its threads are gone. It runs on threads of
// its own, not on Qt's global pool, whose short jobs (request sealing among
// them) must not wait behind it; a few threads, so that one slow ending does
// not hold up the next player's release. The pool waits for the last endings
// when the process ends.
QThreadPool* engineShutdownPool() {
  static QThreadPool pool;
  static const bool configured = [] {
    pool.setObjectName(QStringLiteral("vorn.media.shutdown"));
    pool.setMaxThreadCount(4);
    return true;
  }();
  Q_UNUSED(configured);
  return &pool;
}

QFuture<QByteArray> encodePngOnWorker(QVariantMap frame) {
  return QtConcurrent::run([frame = std::move(frame)] { return encodePng(frame); });
}

QString scaleFilter(FilterQuality quality) {
  switch (quality) {
    case FilterQuality::Low:
      return QStringLiteral("bilinear");
    case FilterQuality::Medium:
      return QStringLiteral("spline36");
    case FilterQuality::High:
      return QStringLiteral("ewa_lanczossharp");
  }
  return QStringLiteral("bilinear");
}

QString softwareScaleFilter(FilterQuality quality) {
  switch (quality) {
    case FilterQuality::Low:
      return QStringLiteral("bilinear");
    case FilterQuality::Medium:
      return QStringLiteral("spline36");
    case FilterQuality::High:
      return QStringLiteral("lanczos");
  }
  return QStringLiteral("bilinear");
}

QString colorText(const QColor& color) { return color.name(QColor::HexArgb); }

}  // namespace

// The open that is waiting for its file to load.
struct MpvPlayer::PendingOpen {
  QPromise<void> promise;
  std::optional<int64_t> entryId;
};

// What the GUI thread needs of one engine event, copied out of the engine's
// memory before anything is emitted.
struct MpvPlayer::EngineEvent {
  mpv_event_id id = MPV_EVENT_NONE;
  uint64_t reply = 0;
  int error = 0;
  QVariant value;  // property value or command result
  bool available = false;
  int64_t entryId = -1;
  int reason = 0;
  int endError = 0;
  QString logPrefix;
  QString logLevel;
  QString logText;
};

MpvPlayer::MpvPlayer(const MediaPlayerConfiguration& configuration, QObject* parent)
    : MediaPlayer(parent),
      configuration_(configuration),
      session_(std::make_shared<mpv::MpvSession>()) {
  mpv_handle* handle = mpv_create();
  if (!handle) throw Error("media engine unavailable");

  const QByteArray bufferBytes = QByteArray::number(configuration.bufferBytes);
  const QByteArray videoOutput = engineVideoOutput(configuration.videoOutput).toUtf8();
  const QByteArray audioOutput = configuration.audioOutput.toUtf8();
  const QByteArray decoderThreads = QByteArray::number(std::max(0, configuration.decoderThreads));
  const QByteArray caBundle = tlsCaBundle().toUtf8();
  const std::pair<const char*, const char*> options[] = {
      // Nothing from the user's own engine set-up, and no engine-side UI.
      {"config", "no"},
      {"load-scripts", "no"},
      {"ytdl", "no"},
      {"osc", "no"},
      {"load-stats-overlay", "no"},
      {"load-osd-console", "no"},
      {"load-auto-profiles", "no"},
      {"input-default-bindings", "no"},
      {"input-vo-keyboard", "no"},
      {"input-terminal", "no"},
      {"terminal", "no"},
      {"osd-level", "0"},
      // Keep the last frame and the position at the end of a media.
      {"keep-open", "yes"},
      {"idle", "yes"},
      {"hwdec", "no"},
      {"vo", videoOutput.constData()},
      {"demuxer-max-bytes", bufferBytes.constData()},
      {"demuxer-max-back-bytes", bufferBytes.constData()},
      {"vd-lavc-threads", decoderThreads.constData()},
  };
  for (const auto& [name, value] : options) mpv_set_option_string(handle, name, value);
  // https media is fetched only from a server whose certificate verifies for its name (the
  // engine's default is to take any); an engine that cannot verify plays nothing.
  if (int rc = mpv_set_option_string(handle, "tls-verify", "yes"); rc < 0) {
    mpv_terminate_destroy(handle);
    throw Error(QStringLiteral("media engine failed to start: %1").arg(mpv_error_string(rc)));
  }
  if (!caBundle.isEmpty()) mpv_set_option_string(handle, "tls-ca-file", caBundle.constData());
  if (videoOutput == "libmpv") {
    // Loading a media with its video track selected but no render context
    // fails the video and, before the audio has started, the whole media
    // (a player window is created hidden). The renderer selects the video
    // track while it has a render context.
    mpv_set_option_string(handle, "vid", "no");
  }
  if (!audioOutput.isEmpty()) mpv_set_option_string(handle, "ao", audioOutput.constData());

  if (int rc = mpv_initialize(handle); rc < 0) {
    mpv_terminate_destroy(handle);
    throw Error(QStringLiteral("media engine failed to start: %1").arg(mpv_error_string(rc)));
  }
  for (const Observed& property : kObserved) {
    mpv_observe_property(handle, property.id, property.name, MPV_FORMAT_NODE);
  }
  mpv_request_log_messages(handle, configuration.logLevel.toUtf8().constData());
  session_->handle = handle;
  mpv_set_wakeup_callback(handle, &MpvPlayer::onWakeup, this);
}

MpvPlayer::~MpvPlayer() {
  if (!released_) {
    released_ = true;
    detachEngine();
  }
}

void MpvPlayer::onWakeup(void* player) {
  // Engine thread: never touch Qt objects here, only post to the GUI thread.
  auto* self = static_cast<MpvPlayer*>(player);
  if (self->drainPosted_.exchange(true)) return;
  QMetaObject::invokeMethod(self, &MpvPlayer::drainEvents, Qt::QueuedConnection);
}

void MpvPlayer::drainEvents() {
  drainPosted_ = false;
  while (session_->handle) {
    const mpv_event* raw = mpv_wait_event(session_->handle, 0);
    if (raw->event_id == MPV_EVENT_NONE) break;
    EngineEvent event;
    event.id = raw->event_id;
    event.reply = raw->reply_userdata;
    event.error = raw->error;
    switch (raw->event_id) {
      case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* property = static_cast<const mpv_event_property*>(raw->data);
        event.available = property->format == MPV_FORMAT_NODE;
        if (event.available) event.value = mpv::toVariant(*static_cast<mpv_node*>(property->data));
        break;
      }
      case MPV_EVENT_COMMAND_REPLY:
        event.value = mpv::toVariant(static_cast<const mpv_event_command*>(raw->data)->result);
        break;
      case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto* property = static_cast<const mpv_event_property*>(raw->data);
        if (property->format == MPV_FORMAT_NODE) {
          event.value = mpv::toVariant(*static_cast<mpv_node*>(property->data));
        }
        break;
      }
      case MPV_EVENT_START_FILE:
        event.entryId = static_cast<const mpv_event_start_file*>(raw->data)->playlist_entry_id;
        break;
      case MPV_EVENT_END_FILE: {
        const auto* ended = static_cast<const mpv_event_end_file*>(raw->data);
        event.entryId = ended->playlist_entry_id;
        event.reason = ended->reason;
        event.endError = ended->error;
        break;
      }
      case MPV_EVENT_LOG_MESSAGE: {
        const auto* message = static_cast<const mpv_event_log_message*>(raw->data);
        event.logPrefix = QString::fromUtf8(message->prefix);
        event.logLevel = QString::fromUtf8(message->level);
        event.logText = QString::fromUtf8(message->text).trimmed();
        break;
      }
      default:
        break;
    }
    handleEvent(event);
  }
  // With every queued report taken in, the position is current.
  checkStreamBroken();
}

void MpvPlayer::handleEvent(const EngineEvent& event) {
  switch (event.id) {
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_GET_PROPERTY_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY: {
      auto it = pending_.find(event.reply);
      if (it == pending_.end()) return;
      QPromise<Reply> promise = std::move(it->second);
      pending_.erase(it);
      promise.addResult(Reply{event.error, event.value});
      promise.finish();
      return;
    }
    case MPV_EVENT_PROPERTY_CHANGE:
      handlePropertyChange(event);
      return;
    case MPV_EVENT_START_FILE:
      handleFileStarted(event.entryId);
      return;
    case MPV_EVENT_FILE_LOADED:
      handleFileLoaded();
      return;
    case MPV_EVENT_END_FILE:
      handleFileEnded(event);
      return;
    case MPV_EVENT_LOG_MESSAGE:
      qDebug().noquote() << QStringLiteral("播放器 [%1] %2: %3")
                                .arg(event.logPrefix, event.logLevel, maskAddresses(event.logText));
      return;
    default:
      return;
  }
}

void MpvPlayer::handlePropertyChange(const EngineEvent& event) {
  const QVariant& value = event.value;
  switch (static_cast<ObservedProperty>(event.reply)) {
    case kTimePos:
      if (changeTo(state_.position, secondsToMicroseconds(value.toDouble()))) {
        emit positionChanged(state_.position);
      }
      updateCompleted();
      return;
    case kDuration:
      if (changeTo(state_.duration, secondsToMicroseconds(value.toDouble()))) {
        emit durationChanged(state_.duration);
      }
      updateCompleted();
      return;
    case kCacheTime:
      if (changeTo(state_.buffer, secondsToMicroseconds(value.toDouble()))) {
        emit bufferChanged(state_.buffer);
      }
      return;
    case kPause:
      paused_ = !event.available || value.toBool();
      updatePlaying();
      return;
    case kEofReached:
      eofReached_ = event.available && value.toBool();
      updateCompleted();
      return;
    case kVolume:
      if (event.available && changeTo(state_.volume, value.toDouble())) {
        emit volumeChanged(state_.volume);
      }
      return;
    case kSpeed:
      if (event.available && changeTo(state_.rate, value.toDouble())) {
        emit rateChanged(state_.rate);
      }
      return;
    case kTrackList:
      if (changeTo(state_.tracks, tracksFrom(value))) emit tracksChanged(state_.tracks);
      return;
    case kVideoParams:
      state_.videoParams = videoParamsFrom(value);
      emit videoParamsChanged(state_.videoParams);
      return;
    case kWidth:
    case kHeight: {
      std::optional<int> size;
      if (event.available) size = value.toInt();
      const bool isWidth = event.reply == kWidth;
      std::optional<int>& current = isWidth ? state_.width : state_.height;
      if (size != current) {
        current = size;
        if (isWidth) {
          emit widthChanged(size);
        } else {
          emit heightChanged(size);
        }
      }
      return;
    }
    case kVid:
      state_.videoTrackId = trackIdFrom(event.available ? value : QVariant());
      return;
    case kAid:
      state_.audioTrackId = trackIdFrom(event.available ? value : QVariant());
      return;
    case kSid:
      state_.subtitleTrackId = trackIdFrom(event.available ? value : QVariant());
      return;
  }
}

void MpvPlayer::handleFileStarted(int64_t entryId) {
  startedEntry_ = entryId;
  errorReported_ = false;
  fileLoaded_ = false;
  updatePlaying();
  resetMediaState();
}

void MpvPlayer::handleFileLoaded() {
  loadedEntry_ = startedEntry_;
  fileLoaded_ = true;
  updatePlaying();
  checkLoadOutcome();
}

void MpvPlayer::handleFileEnded(const EngineEvent& event) {
  endedEntry_ = event.entryId;
  endedReason_ = event.reason;
  endedError_ = event.endError;
  if (event.entryId == loadedEntry_ && event.reason == MPV_END_FILE_REASON_ERROR) {
    reportError(
        QStringLiteral("media playback failed: %1").arg(mpv_error_string(event.endError)));
  }
  if (event.entryId == startedEntry_) {
    fileLoaded_ = false;
    updatePlaying();
    updateCompleted();
  }
  checkLoadOutcome();
}

void MpvPlayer::checkLoadOutcome() {
  if (!open_ || !open_->entryId) return;
  const int64_t entry = *open_->entryId;
  if (loadedEntry_ == entry) {
    settleOpen(nullptr);
  } else if (endedEntry_ == entry) {
    if (endedReason_ == MPV_END_FILE_REASON_ERROR) {
      settleOpen(std::make_exception_ptr(
          Error(QStringLiteral("media open failed: %1").arg(mpv_error_string(endedError_)))));
    } else if (endedReason_ == MPV_END_FILE_REASON_REDIRECT) {
      // A playlist: its entries did not pass the address check, so none plays.
      command({QStringLiteral("stop")});
      settleOpen(std::make_exception_ptr(InvalidArgumentError(kUnsupportedAddressError)));
    } else {
      settleOpen(std::make_exception_ptr(Error("media open cancelled")));
    }
  }
}

void MpvPlayer::checkStreamBroken() {
  // The engine's end of file also comes when a stream breaks off for good
  // (its reconnects gave up, the file is cut short): that is no completion.
  if (!fileLoaded_ || !eofReached_ || state_.completed) return;
  if (state_.duration <= microseconds{0}) return;  // a live stream has no end to miss
  if (state_.position + kEndTolerance >= state_.duration) return;
  reportError(QString::fromLatin1(kStreamBrokenError));
}

void MpvPlayer::reportError(const QString& message) {
  if (errorReported_) return;
  errorReported_ = true;
  emit errorOccurred(message);
}

void MpvPlayer::settleOpen(std::exception_ptr failure) {
  std::shared_ptr<PendingOpen> open = std::move(open_);
  open_.reset();
  if (!open) return;
  if (failure) open->promise.setException(failure);
  open->promise.finish();
}

void MpvPlayer::updatePlaying() {
  const bool playing = fileLoaded_ && !paused_;
  if (playing == state_.playing) return;
  state_.playing = playing;
  emit playingChanged(playing);
}

void MpvPlayer::updateCompleted() {
  bool completed = fileLoaded_ && eofReached_;
  if (completed && state_.duration > microseconds{0}) {
    completed = state_.position + kEndTolerance >= state_.duration;
  }
  // Once reached, the end stays reached until the engine leaves it.
  if (state_.completed && fileLoaded_ && eofReached_) completed = true;
  if (completed == state_.completed) return;
  state_.completed = completed;
  emit completedChanged(completed);
}

void MpvPlayer::resetMediaState() {
  if (state_.position != microseconds{0}) {
    state_.position = microseconds{0};
    emit positionChanged(state_.position);
  }
  if (state_.duration != microseconds{0}) {
    state_.duration = microseconds{0};
    emit durationChanged(state_.duration);
  }
  if (state_.buffer != microseconds{0}) {
    state_.buffer = microseconds{0};
    emit bufferChanged(state_.buffer);
  }
  eofReached_ = false;
  updateCompleted();
  if (state_.tracks != MediaTracks{}) {
    state_.tracks = MediaTracks{};
    emit tracksChanged(state_.tracks);
  }
}

QFuture<MpvPlayer::Reply> MpvPlayer::command(const QVariantList& arguments) {
  return sendAsync([&arguments](mpv_handle* handle, uint64_t id) {
    mpv::NodeBuilder node{QVariant(arguments)};
    return mpv_command_node_async(handle, id, node.node());
  });
}

QFuture<MpvPlayer::Reply> MpvPlayer::setProperty(const char* name, const QVariant& value) {
  return sendAsync([name, &value](mpv_handle* handle, uint64_t id) {
    mpv::NodeBuilder node{value};
    return mpv_set_property_async(handle, id, name, MPV_FORMAT_NODE, node.node());
  });
}

QFuture<MpvPlayer::Reply> MpvPlayer::getProperty(const QByteArray& name) {
  return sendAsync([&name](mpv_handle* handle, uint64_t id) {
    return mpv_get_property_async(handle, id, name.constData(), MPV_FORMAT_NODE);
  });
}

QFuture<MpvPlayer::Reply> MpvPlayer::sendAsync(
    const std::function<int(mpv_handle*, uint64_t)>& submit) {
  QPromise<Reply> promise;
  promise.start();
  QFuture<Reply> future = promise.future();
  if (!session_->handle) {
    promise.addResult(Reply{kReleasedCode, {}});
    promise.finish();
    return future;
  }
  const uint64_t id = nextRequestId_++;
  if (const int rc = submit(session_->handle, id); rc < 0) {
    promise.addResult(Reply{rc, {}});
    promise.finish();
    return future;
  }
  pending_.emplace(id, std::move(promise));
  return future;
}

namespace {

void throwIfFailed(int error, const QString& what, int releasedCode) {
  if (error == releasedCode) throw StateError(MediaPlayer::kReleasedError);
  if (error < 0) throw Error(QStringLiteral("%1 failed: %2").arg(what, mpv_error_string(error)));
}

}  // namespace

QCoro::Task<void> MpvPlayer::run(QVariantList arguments, QString what) {
  ensureAlive();
  const Reply reply = co_await command(arguments);
  throwIfFailed(reply.error, what, kReleasedCode);
}

QCoro::Task<void> MpvPlayer::assign(const char* name, QVariant value, QString what) {
  ensureAlive();
  const Reply reply = co_await setProperty(name, value);
  throwIfFailed(reply.error, what, kReleasedCode);
}

QCoro::Task<QVariant> MpvPlayer::engineProperty(QString name) {
  ensureAlive();
  const Reply reply = co_await getProperty(name.toUtf8());
  throwIfFailed(reply.error, QStringLiteral("reading %1").arg(name), kReleasedCode);
  co_return reply.result;
}

void MpvPlayer::assignQuietly(const char* name, const QVariant& value) {
  if (session_->handle) setProperty(name, value);
}

void MpvPlayer::ensureAlive() const {
  if (released_) throw StateError(kReleasedError);
}

QCoro::Task<void> MpvPlayer::open(Media media, bool play) {
  ensureAlive();
  const QString address = engineMediaAddress(media.address);
  const QStringList headerFields = engineHeaderFields(media.headers);

  // A newer open replaces one that is still loading.
  if (open_) settleOpen(std::make_exception_ptr(Error("media open replaced")));
  auto pending = std::make_shared<PendingOpen>();
  pending->promise.start();
  const QFuture<void> loaded = pending->promise.future();
  open_ = pending;

  // Requests run in order: the header fields and the pause state are in place
  // before the file starts loading.
  const QFuture<Reply> headersSet = setProperty("http-header-fields", QVariant(headerFields));
  setProperty("pause", !play);
  const QFuture<Reply> loadRequested =
      command({QString::fromLatin1("loadfile"), address, QString::fromLatin1("replace")});

  QPointer<MpvPlayer> self(this);
  const Reply reply = co_await loadRequested;
  if (!self) throw StateError(kReleasedError);
  if (open_ == pending) {
    const int headersError = headersSet.isFinished() ? headersSet.result().error : 0;
    if (reply.error < 0 || headersError < 0) {
      const int error = reply.error < 0 ? reply.error : headersError;
      settleOpen(std::make_exception_ptr(
          Error(QString::fromLatin1("media open failed: %1").arg(mpv_error_string(error)))));
    } else if (reply.error == 0) {
      pending->entryId =
          reply.result.toMap().value(QString::fromLatin1("playlist_entry_id")).toLongLong();
      checkLoadOutcome();
    }
  }
  co_await loaded;
}

QCoro::Task<void> MpvPlayer::play() {
  ensureAlive();
  // At the end of a media, playing starts it over.
  if (state_.completed) {
    QPointer<MpvPlayer> self(this);
    co_await seek(microseconds{0});
    if (!self) throw StateError(kReleasedError);
  }
  co_await assign("pause", false, QString::fromLatin1("play"));
}

QCoro::Task<void> MpvPlayer::pause() { return assign("pause", true, QString::fromLatin1("pause")); }

QCoro::Task<void> MpvPlayer::stop() {
  return run({QString::fromLatin1("stop")}, QString::fromLatin1("stop"));
}

QCoro::Task<void> MpvPlayer::seek(std::chrono::microseconds position) {
  const double seconds = std::max<double>(0.0, static_cast<double>(position.count()) / 1e6);
  return run({QString::fromLatin1("seek"), QString::number(seconds, 'f', 6),
              QString::fromLatin1("absolute")},
             QString::fromLatin1("seek"));
}

QCoro::Task<void> MpvPlayer::setRate(double rate) {
  return assign("speed", rate, QString::fromLatin1("set rate"));
}

QCoro::Task<void> MpvPlayer::setVolume(double volume) {
  const double clamped = std::isfinite(volume) ? std::clamp(volume, 0.0, 100.0) : 100.0;
  return assign("volume", clamped, QString::fromLatin1("set volume"));
}

QCoro::Task<void> MpvPlayer::setAudioTrack(QString trackId) {
  ensureAlive();
  co_await assign("aid", checkedTrackId(trackId), QString::fromLatin1("set audio track"));
}

QCoro::Task<void> MpvPlayer::setSubtitleTrack(QString trackId) {
  ensureAlive();
  co_await assign("sid", checkedTrackId(trackId), QString::fromLatin1("set subtitle track"));
}

QCoro::Task<QByteArray> MpvPlayer::screenshot() {
  ensureAlive();
  const QFuture<Reply> taken =
      command({QString::fromLatin1("screenshot-raw"), QString::fromLatin1("video")});
  const Reply reply = co_await taken;
  if (reply.error == kReleasedCode) throw StateError(kReleasedError);
  if (reply.error < 0) co_return QByteArray();  // no frame to take
  const QFuture<QByteArray> encoded = encodePngOnWorker(reply.result.toMap());
  const QByteArray png = co_await encoded;
  co_return png;
}

QCoro::Task<void> MpvPlayer::release() {
  if (!released_) {
    released_ = true;
    detachEngine();
    emit released();
  }
  const QFuture<void> terminated = terminated_;
  co_await terminated;
}

void MpvPlayer::detachEngine() {
  mpv_handle* handle = session_->handle;
  if (!handle) return;
  // Once this returns the engine calls onWakeup no more.
  mpv_set_wakeup_callback(handle, nullptr, nullptr);
  const std::set<mpv::MpvRenderer*> renderers = std::move(session_->renderers);
  session_->renderers.clear();
  for (mpv::MpvRenderer* renderer : renderers) renderer->detachFromPlayer();
  const std::set<mpv::MpvImageRenderer*> imageRenderers = std::move(session_->imageRenderers);
  session_->imageRenderers.clear();
  for (mpv::MpvImageRenderer* renderer : imageRenderers) renderer->detachFromPlayer();
  session_->handle = nullptr;

  std::map<uint64_t, QPromise<Reply>> pending = std::move(pending_);
  pending_.clear();
  for (auto& [id, promise] : pending) {
    promise.addResult(Reply{kReleasedCode, {}});
    promise.finish();
  }
  settleOpen(std::make_exception_ptr(StateError(kReleasedError)));
  // Ending the engine blocks until its threads are gone: not on the GUI thread.
  // What the engine freed (its caches and frames) goes back to the system.
  terminated_ = QtConcurrent::run(engineShutdownPool(), [handle] {
    mpv_terminate_destroy(handle);
    returnFreeMemoryToSystem();
  });
}

void MpvPlayer::setVideoOutput(const VideoOutputSettings& settings) {
  if (released_ || (videoOutput_ && *videoOutput_ == settings)) return;
  videoOutput_ = settings;
  const double scale = 720.0 / std::max(1.0, settings.viewHeight);
  const SubtitleViewSettings& subtitles = settings.subtitles;
  const QString subtitleAlign = subtitles.alignment.testFlag(Qt::AlignLeft) ? QStringLiteral("left")
                                : subtitles.alignment.testFlag(Qt::AlignRight)
                                    ? QStringLiteral("right")
                                    : QStringLiteral("center");
  assignQuietly("hwdec",
                settings.hardwareAcceleration ? QStringLiteral("auto-safe") : QStringLiteral("no"));
  assignQuietly("keepaspect", settings.fit != VideoFit::Fill);
  assignQuietly("panscan", settings.fit == VideoFit::Cover ? 1.0 : 0.0);
  assignQuietly("video-aspect-override", settings.aspectRatio
                                             ? QString::number(*settings.aspectRatio, 'g', 10)
                                             : QStringLiteral("no"));
  assignQuietly("background", colorText(settings.fillColor));
  assignQuietly("video-align-x", std::clamp(settings.alignment.x(), -1.0, 1.0));
  assignQuietly("video-align-y", std::clamp(settings.alignment.y(), -1.0, 1.0));
  const QString filter = scaleFilter(settings.filterQuality);
  assignQuietly("scale", filter);
  assignQuietly("dscale", filter);
  assignQuietly("cscale", filter);
  // Pictures drawn into images are scaled on the processor.
  assignQuietly("zimg-scaler", softwareScaleFilter(settings.filterQuality));
  assignQuietly("sub-visibility", subtitles.visible);
  assignQuietly("sub-font-size", subtitles.fontSize * scale);
  assignQuietly("sub-bold", subtitles.bold);
  assignQuietly("sub-color", colorText(subtitles.color));
  assignQuietly("sub-back-color", colorText(subtitles.backgroundColor));
  assignQuietly("sub-border-size", 0.0);
  assignQuietly("sub-shadow-offset", 0.0);
  assignQuietly("sub-spacing", subtitles.letterSpacing * scale);
  assignQuietly("sub-align-x", subtitleAlign);
  assignQuietly("sub-justify", subtitleAlign);
  assignQuietly("sub-margin-x",
                static_cast<qlonglong>(std::lround(subtitles.padding.left() * scale)));
  assignQuietly("sub-margin-y",
                static_cast<qlonglong>(std::lround(
                    (subtitles.padding.bottom() + settings.subtitleBottomInset) * scale)));
}

std::unique_ptr<VideoRenderer> MpvPlayer::createVideoRenderer() {
  if (released_ || engineVideoOutput(configuration_.videoOutput) != u"libmpv") return nullptr;
  return std::make_unique<mpv::MpvRenderer>(session_);
}

std::unique_ptr<VideoImageRenderer> MpvPlayer::createVideoImageRenderer() {
  if (released_ || engineVideoOutput(configuration_.videoOutput) != u"libmpv") return nullptr;
  return std::make_unique<mpv::MpvImageRenderer>(session_);
}

}  // namespace vorn::platform
