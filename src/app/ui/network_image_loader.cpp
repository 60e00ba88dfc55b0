#include "app/ui/network_image_loader.h"

#include "platform/async/fire_and_forget.h"
#include "platform/http/image_source.h"

namespace vorn {

namespace {

QCoro::Task<void> fetchImage(platform::ImageSource& images, QString url, platform::AliveToken alive,
                             std::function<void(QImage)> apply, std::function<void()> onFailure) {
  std::optional<QImage> image;
  bool failed = false;
  try {
    image = co_await platform::whileAlive(alive, images.load(url));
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

bool loadNetworkImage(platform::ImageSource& images, const QString& url, platform::AliveToken alive,
                      std::function<void(QImage)> apply, std::function<void()> onFailure) {
  if (url.isEmpty()) {
    if (onFailure) onFailure();
    return false;
  }
  const QImage cached = images.cached(url);
  if (!cached.isNull()) {
    apply(cached);
    return true;
  }
  platform::fireAndForget(
      fetchImage(images, url, std::move(alive), std::move(apply), std::move(onFailure)),
      QStringLiteral("network image"), [](std::exception_ptr) {});
  return false;
}

}  // namespace vorn
