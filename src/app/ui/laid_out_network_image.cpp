#include "app/ui/laid_out_network_image.h"

#include <QEvent>
#include <QWidget>

#include "app/ui/network_image_loader.h"
#include "platform/http/image_source.h"

namespace vorn {

namespace {

// The image of a new size is asked for once the size has held this long (the
// cache draws it from the picture it keeps, a decode on a worker).
constexpr int kLaidOutImageSettleMs = 200;

}  // namespace

LaidOutNetworkImage::LaidOutNetworkImage(QWidget& owner, platform::ImageSource& images,
                                         std::function<QSizeF()> box,
                                         std::function<void(QImage)> apply,
                                         std::function<void()> onFailure)
    : QObject(&owner),
      owner_(owner),
      images_(images),
      box_(std::move(box)),
      apply_(std::move(apply)),
      onFailure_(std::move(onFailure)) {
  settle_.setSingleShot(true);
  connect(&settle_, &QTimer::timeout, this, &LaidOutNetworkImage::load);
  owner_.installEventFilter(this);
}

void LaidOutNetworkImage::setUrl(const QString& url) {
  url_ = url;
  asked_ = QSize();
  shownPixels_ = QSize();
  shown_ = false;
  settle_.stop();
  if (url_.isEmpty()) {
    if (onFailure_) onFailure_();
    return;
  }
  if (!showCached(boxPixels())) settle_.start(0);
}

QSize LaidOutNetworkImage::boxPixels() const {
  if (!askBeforeLayout_ && !owner_.testAttribute(Qt::WA_Resized)) return {};
  return imagePixelsFor(owner_, box_());
}

bool LaidOutNetworkImage::showCached(const QSize& pixels) {
  if (pixels.isEmpty()) return false;
  const QImage cached = images_.cached(url_, pixels);
  if (cached.isNull()) return false;
  asked_ = pixels;
  shownPixels_ = pixels;
  shown_ = true;
  apply_(cached);
  return true;
}

void LaidOutNetworkImage::load() {
  const QSize pixels = boxPixels();
  if (url_.isEmpty() || pixels.isEmpty() || pixels == asked_) return;
  asked_ = pixels;
  auto apply = [this, pixels](QImage image) {
    if (pixels != asked_) return;  // a later size asked for its own
    shownPixels_ = pixels;
    shown_ = true;
    apply_(std::move(image));
  };
  auto failed = [this, pixels] {
    if (pixels == asked_ && onFailure_) onFailure_();
  };
  loadNetworkImage(images_, url_, pixels, lifetime_.token(), std::move(apply), std::move(failed));
}

bool LaidOutNetworkImage::showsCurrentBox() const {
  return !url_.isEmpty() && !shownPixels_.isEmpty() && shownPixels_ == boxPixels();
}

void LaidOutNetworkImage::followResize() {
  if (url_.isEmpty()) return;
  const QSize pixels = boxPixels();
  if (pixels.isEmpty() || pixels == asked_ || showCached(pixels)) {
    settle_.stop();
    return;
  }
  settle_.start(shown_ ? kLaidOutImageSettleMs : 0);
}

bool LaidOutNetworkImage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &owner_ && event->type() == QEvent::Resize) followResize();
  return QObject::eventFilter(watched, event);
}

}  // namespace vorn
