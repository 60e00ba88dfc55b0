#include "app/ui/cover_pixmap.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <utility>

#include "platform/async/fire_and_forget.h"
#include "platform/async/worker.h"

namespace vorn {

struct CoverPixmap::State {
  // What was asked for last.
  qint64 imageKey = 0;
  QSize box;
  qreal devicePixelRatio = 0;
  quint64 generation = 0;
  // The last cover made, and whether it is the one asked for last.
  QPixmap pixmap;
  qint64 pixmapImageKey = 0;
  bool made = false;

  bool asked(const QImage& image, const QSize& size, qreal ratio) const {
    return image.cacheKey() == imageKey && size == box && ratio == devicePixelRatio;
  }
  void ask(const QImage& image, const QSize& size, qreal ratio) {
    imageKey = image.cacheKey();
    box = size;
    devicePixelRatio = ratio;
    made = false;
    ++generation;
  }
  void keep(QImage cover) {
    pixmap = QPixmap::fromImage(std::move(cover));
    pixmapImageKey = imageKey;
    made = true;
  }
};

namespace {

QSize devicePixels(const QSize& box, qreal devicePixelRatio) {
  return (QSizeF(box) * devicePixelRatio).toSize();
}

// The part of the image that covers a box of `box`'s proportions.
QRectF centreOf(const QSize& imageSize, const QSizeF& box) {
  const double scale =
      std::max(box.width() / imageSize.width(), box.height() / imageSize.height());
  const QSizeF shown(box.width() / scale, box.height() / scale);
  return QRectF((imageSize.width() - shown.width()) / 2, (imageSize.height() - shown.height()) / 2,
                shown.width(), shown.height());
}

// A plain function, so that the worker's lambda never lives in a coroutine
// frame.
QCoro::Task<QImage> scaleOnWorker(QImage image, QSize box, qreal ratio) {
  return platform::runOnWorker(
      [image = std::move(image), box, ratio] { return coverImage(image, box, ratio); });
}

QCoro::Task<void> makeCover(std::weak_ptr<CoverPixmap::State> weakState, quint64 generation,
                            QPointer<QWidget> owner, QImage image, QSize box, qreal ratio) {
  QCoro::Task<QImage> scaling = scaleOnWorker(std::move(image), box, ratio);
  QImage cover = co_await scaling;
  const auto state = weakState.lock();
  if (!state || state->generation != generation) co_return;
  state->keep(std::move(cover));
  if (owner) owner->update();
}

}  // namespace

CoverPixmap::CoverPixmap() : state_(std::make_shared<State>()) {}

CoverPixmap::~CoverPixmap() = default;

const QPixmap& CoverPixmap::fitted(const QImage& image, const QSize& box,
                                   qreal devicePixelRatio) {
  if (state_->asked(image, box, devicePixelRatio) && state_->made) return state_->pixmap;
  state_->ask(image, box, devicePixelRatio);
  state_->keep(coverImage(image, box, devicePixelRatio));
  return state_->pixmap;
}

const QPixmap* CoverPixmap::ready(const QImage& image, const QSize& box, qreal devicePixelRatio,
                                  QWidget* owner) {
  if (state_->asked(image, box, devicePixelRatio)) {
    return state_->made ? &state_->pixmap : nullptr;
  }
  state_->ask(image, box, devicePixelRatio);
  if (image.isNull() || devicePixels(box, devicePixelRatio).isEmpty()) {
    state_->keep(QImage());
    return &state_->pixmap;
  }
  platform::fireAndForget(makeCover(state_, state_->generation, QPointer<QWidget>(owner), image,
                                    box, devicePixelRatio),
                          QStringLiteral("cover picture"));
  return nullptr;
}

const QPixmap* CoverPixmap::earlierOf(const QImage& image) const {
  const bool earlier = !state_->pixmap.isNull() && state_->pixmapImageKey == image.cacheKey();
  return earlier ? &state_->pixmap : nullptr;
}

void paintCoverImage(QPainter& painter, CoverPixmap& cover, const QImage& image,
                     const QRectF& box) {
  QPaintDevice* device = painter.device();
  const qreal ratio = device != nullptr ? device->devicePixelRatio() : 1.0;
  auto* widget = dynamic_cast<QWidget*>(device);
  if (widget == nullptr) {
    painter.drawPixmap(box.topLeft(), cover.fitted(image, box.size().toSize(), ratio));
    return;
  }
  if (const QPixmap* made = cover.ready(image, box.size().toSize(), ratio, widget)) {
    painter.drawPixmap(box.topLeft(), *made);
    return;
  }
  // Until the cover is made: a quick scale while drawing, this paint only.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (const QPixmap* earlier = cover.earlierOf(image)) {
    painter.drawPixmap(box, *earlier, QRectF(earlier->rect()));
  } else if (!image.isNull()) {
    painter.drawImage(box, image, centreOf(image.size(), box.size()));
  }
  painter.restore();
}

}  // namespace vorn
