#include "platform/media/mpv/mpv_image_renderer.h"

#include <mpv/render.h>

#include <QGuiApplication>
#include <QMetaObject>
#include <QObject>
#include <QScreen>
#include <QThreadPool>
#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "platform/core/errors.h"
#include "platform/media/mpv/mpv_session.h"

namespace vorn::platform::mpv {
namespace {

// The engine draws fastest into rows that start on 64-byte boundaries.
constexpr qsizetype kRowAlignment = 64;

void freeAligned(void* data) { ::operator delete(data, std::align_val_t{kRowAlignment}); }

QImage alignedImage(QSize size) {
  const qsizetype stride = (size.width() * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  void* data = ::operator new(static_cast<size_t>(stride * size.height()),
                              std::align_val_t{kRowAlignment}, std::nothrow);
  if (data == nullptr) return {};
  return QImage(static_cast<uchar*>(data), size.width(), size.height(), stride,
                QImage::Format_RGB32, &freeAligned, data);
}

// Only when Qt knows no screen at all.
constexpr QSize kLimitWithoutScreens{3840, 2160};

// The device pixels of the largest screen, width and height each.
QSize largestScreenPixels() {
  QSize largest;
  for (const QScreen* screen : QGuiApplication::screens()) {
    largest = largest.expandedTo((QSizeF(screen->size()) * screen->devicePixelRatio()).toSize());
  }
  return largest.isEmpty() ? kLimitWithoutScreens : largest;
}

// A picture is never drawn larger than a screen can show, whatever the size of
// its widget: a size beyond it is scaled down to fit, keeping its proportions,
// and the view stretches the frame back over its area.
QSize boundedByTheScreens(QSize size) {
  const QSize limit = largestScreenPixels();
  if (size.width() <= limit.width() && size.height() <= limit.height()) return size;
  return size.scaled(limit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

}  // namespace

// What the drawing thread shares with the owner's thread; the engine's calls
// and the drawing take the mutex. The size is set without it, so that the
// owner's thread never waits for a frame being drawn to change it.
struct MpvImageRenderer::Drawing {
  std::mutex mutex;
  mpv_render_context* context = nullptr;
  std::atomic<quint64> packedSize{0};  // width in the high half, height in the low
  // Receives the frames on the owner's thread; gone once drawing stopped.
  QObject* relay = nullptr;
  std::function<void(QImage)> frame;
  QThreadPool* thread = nullptr;
  std::atomic<bool> drawPosted{false};
  // The newest frame that the owner has not taken yet (a null image for one
  // passed over). One at most: a frame drawn while the owner's thread is busy
  // replaces the one waiting, whose image is drawn into again, so neither the
  // memory nor the owner's backlog grows with the time it is away.
  std::optional<QImage> waiting;
  // Images handed over lately: drawn into again once the owner let go of them.
  std::array<QImage, 3> images;
  size_t nextImage = 0;

  static void onEngineUpdate(void* drawing);
  void drawFrame();
  void handOver(QImage image);
  void deliverWaiting();
  QSize size() const;
  QImage target(QSize size);
  void keep(const QImage& image);
  void freeContext();
};

void MpvImageRenderer::Drawing::onEngineUpdate(void* opaque) {
  // Engine thread: hand over to the drawing thread, once per burst of calls.
  auto* drawing = static_cast<Drawing*>(opaque);
  if (drawing->drawPosted.exchange(true)) return;
  drawing->thread->start([drawing] { drawing->drawFrame(); });
}

QSize MpvImageRenderer::Drawing::size() const {
  const quint64 packed = packedSize.load();
  return QSize(static_cast<int>(packed >> 32), static_cast<int>(packed & 0xffffffffu));
}

QImage MpvImageRenderer::Drawing::target(QSize size) {
  // An image the owner still holds is shared: drawing into it would copy it.
  for (QImage& image : images) {
    if (!image.isNull() && image.size() == size && image.isDetached()) {
      return std::exchange(image, QImage());
    }
  }
  return alignedImage(size);
}

void MpvImageRenderer::Drawing::keep(const QImage& image) {
  for (QImage& slot : images) {
    if (slot.isNull()) {
      slot = image;
      return;
    }
  }
  images[nextImage++ % images.size()] = image;
}

void MpvImageRenderer::Drawing::drawFrame() {
  const std::lock_guard lock(mutex);
  drawPosted = false;
  if (context == nullptr) return;
  if (!(mpv_render_context_update(context) & MPV_RENDER_UPDATE_FRAME)) return;
  const QSize size = this->size();
  QImage image;
  if (size.isEmpty()) {
    // Nobody sees the picture: the frame is passed over, and the engine's
    // clock goes on.
    int skip = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(context, params);
  } else {
    image = target(size);
    if (image.isNull()) return;
    int pixels[2] = {image.width(), image.height()};
    char format[] = "bgr0";  // QImage::Format_RGB32 in memory order
    size_t stride = static_cast<size_t>(image.bytesPerLine());
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, pixels},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_render(context, params) < 0) return;
    keep(image);
  }
  handOver(std::move(image));
}

// Drawing thread, with the mutex held.
void MpvImageRenderer::Drawing::handOver(QImage image) {
  const bool announced = waiting.has_value();
  // A frame passed over leaves a drawn one waiting in place.
  if (!image.isNull() || !announced) waiting = std::move(image);
  if (announced) return;
  QMetaObject::invokeMethod(relay, [this] { deliverWaiting(); }, Qt::QueuedConnection);
}

// Owner's thread.
void MpvImageRenderer::Drawing::deliverWaiting() {
  std::optional<QImage> image;
  {
    const std::lock_guard lock(mutex);
    image = std::exchange(waiting, std::nullopt);
  }
  if (image && frame) frame(std::move(*image));
}

void MpvImageRenderer::Drawing::freeContext() {
  if (context == nullptr) return;
  // After this returns the engine no longer calls onEngineUpdate.
  mpv_render_context_set_update_callback(context, nullptr, nullptr);
  mpv_render_context_free(context);
  context = nullptr;
}

MpvImageRenderer::MpvImageRenderer(std::shared_ptr<MpvSession> session)
    : session_(session), drawing_(std::make_shared<Drawing>()), thread_(new QThreadPool) {
  thread_->setMaxThreadCount(1);
  thread_->setObjectName(QStringLiteral("vorn.media.picture"));
  drawing_->thread = thread_.get();
  session->imageRenderers.insert(this);
}

MpvImageRenderer::~MpvImageRenderer() {
  stop();
  if (auto session = session_.lock()) session->imageRenderers.erase(this);
}

void MpvImageRenderer::start(std::function<void(QImage frame)> frame) {
  auto session = session_.lock();
  if (!session || !session->handle || drawing_->context != nullptr) return;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  mpv_render_context* context = nullptr;
  if (int rc = mpv_render_context_create(&context, session->handle, params); rc < 0) {
    throw Error(QStringLiteral("video output failed: %1").arg(mpv_error_string(rc)));
  }
  {
    const std::lock_guard lock(drawing_->mutex);
    drawing_->context = context;
    drawing_->relay = new QObject();
    drawing_->frame = std::move(frame);
  }
  mpv_render_context_set_update_callback(context, &Drawing::onEngineUpdate, drawing_.get());
  // The video track is deselected while the engine has no render context (see
  // MpvPlayer); only a change of the value selects it again.
  const char* none = "no";
  const char* automatic = "auto";
  mpv_set_property_async(session->handle, 0, "vid", MPV_FORMAT_STRING, &none);
  mpv_set_property_async(session->handle, 0, "vid", MPV_FORMAT_STRING, &automatic);
}

void MpvImageRenderer::setDrawingSize(QSize size) {
  const bool drawn = size.width() > 0 && size.height() > 0;
  if (drawn) size = boundedByTheScreens(size);
  drawing_->packedSize = drawn ? (static_cast<quint64>(size.width()) << 32) |
                                     static_cast<quint64>(size.height())
                               : 0;
}

void MpvImageRenderer::stop() {
  QObject* relay = nullptr;
  {
    const std::lock_guard lock(drawing_->mutex);
    if (drawing_->context != nullptr) {
      if (auto session = session_.lock(); session && session->handle) {
        // No picture without a context: the media goes on without its video.
        const char* none = "no";
        mpv_set_property_async(session->handle, 0, "vid", MPV_FORMAT_STRING, &none);
      }
    }
    drawing_->freeContext();
    relay = std::exchange(drawing_->relay, nullptr);
    drawing_->frame = nullptr;
    drawing_->waiting.reset();
    drawing_->images = {};
  }
  // The drawing thread holds no frame any more; a posted draw finds no context.
  thread_->waitForDone();
  delete relay;  // drops a frame still on its way
}

void MpvImageRenderer::detachFromPlayer() {
  stop();
  session_.reset();
}

}  // namespace vorn::platform::mpv
