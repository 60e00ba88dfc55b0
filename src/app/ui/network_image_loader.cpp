#include "app/ui/network_image_loader.h"

#include <QWidget>

#include "platform/async/fire_and_forget.h"
#include "platform/http/image_source.h"

namespace vorn {

namespace {

QCoro::Task<void> fetchImage(platform::ImageSource& images, QString url, QSize devicePixels,
                             platform::AliveToken alive, std::function<void(QImage)> apply,
                             std::function<void()> onFailure) {
  std::optional<QImage> image;
  bool failed = false;
  try {
    image = co_await platform::whileAlive(alive, images.load(url, devicePixels));
  } catch (...) {
    failed = true;
  }
  if (!alive) co_return;
  if (failed || !image || image->isNull()) {
    if (onFailure) onFailure();
    co_return;
  }
  apply(std::move(*image));
}

}  // namespace

QSize imagePixelsFor(const QWidget& widget, const QSizeF& box) {
  // Rounded as the covers painted from it are, so they need no scaling.
  return (box * widget.devicePixelRatioF()).toSize();
}

bool loadNetworkImage(platform::ImageSource& images, const QString& url, QSize devicePixels,
                      platform::AliveToken alive, std::function<void(QImage)> apply,
                      std::function<void()> onFailure) {
  if (url.isEmpty()) {
    if (onFailure) onFailure();
    return false;
  }
  const QImage cached = images.cached(url, devicePixels);
  if (!cached.isNull()) {
    apply(cached);
    return true;
  }
  platform::fireAndForget(fetchImage(images, url, devicePixels, std::move(alive), std::move(apply),
                                     std::move(onFailure)),
                          QStringLiteral("network image"), [](std::exception_ptr) {});
  return false;
}

bool loadNetworkImage(platform::ImageSource& images, const QString& url, platform::AliveToken alive,
                      std::function<void(QImage)> apply, std::function<void()> onFailure) {
  return loadNetworkImage(images, url, QSize(), std::move(alive), std::move(apply),
                          std::move(onFailure));
}

}  // namespace vorn
