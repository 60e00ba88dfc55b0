#include "app/services/cache/network_image_cache.h"

#include <QCache>
#include <QUrl>
#include <map>

#include "app/services/cache/image_decoding.h"
#include "platform/async/serial_queue.h"
#include "platform/async/single_flight.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/http/plain_http_client.h"

namespace vorn {

using platform::Error;
using platform::InvalidArgumentError;

struct NetworkImageCache::State {
  explicit State(qint64 budget) : images(static_cast<qsizetype>(budget)) {}

  QCache<QString, QImage> images;
  std::map<QString, platform::SingleFlight<QImage>> fetches;
  // One decode at a time: a large body is held at full size while decoded.
  platform::SerialQueue decodes;
  platform::PlainHttpClient client;
};

namespace {

constexpr std::chrono::seconds kFetchLimit{20};

qsizetype costOf(const QImage& image) { return std::max<qsizetype>(1, image.sizeInBytes()); }

// An address and the box it is decoded for: two boxes never share an image.
QString imageCacheKey(const QUrl& url, const QSize& devicePixels) {
  const QSize box = devicePixels.isEmpty() ? QSize() : devicePixels;
  return url.toString() + QStringLiteral(" @%1x%2").arg(box.width()).arg(box.height());
}

// A plain function, so that the worker's lambda never lives in a coroutine
// frame.
QCoro::Task<QImage> decodeInTurn(platform::SerialQueue& decodes, QByteArray body,
                                 QSize devicePixels) {
  return decodes.run([body = std::move(body), devicePixels]() -> QCoro::Task<QImage> {
    return platform::runOnWorker([body, devicePixels] { return decodeImageForBox(body, devicePixels); });
  });
}

QCoro::Task<QImage> fetchImage(std::weak_ptr<NetworkImageCache::State> weak, QUrl url,
                               QSize devicePixels) {
  const auto state = weak.lock();
  if (!state) throw platform::StateError("image cache released");
  platform::RequestOptions options;
  options.path = url.toString(QUrl::FullyEncoded);
  options.connectTimeout = kFetchLimit;
  options.receiveTimeout = kFetchLimit;
  options.validateStatus = [](int) { return true; };
  const platform::HttpResponse response =
      co_await state->client.get(std::move(options), NetworkImageCache::kMaxImageBytes);
  if (response.statusCode < 200 || response.statusCode >= 300) {
    throw Error(QStringLiteral("图片加载失败 HTTP ") + QString::number(response.statusCode));
  }
  QImage image = co_await decodeInTurn(state->decodes, response.body, devicePixels);
  if (const auto alive = weak.lock()) {
    alive->images.insert(imageCacheKey(url, devicePixels), new QImage(image), costOf(image));
  }
  co_return image;
}

}  // namespace

NetworkImageCache::NetworkImageCache(qint64 budgetBytes)
    : state_(std::make_shared<State>(budgetBytes)) {}

NetworkImageCache::~NetworkImageCache() = default;

QCoro::Task<QImage> NetworkImageCache::load(QString address, QSize devicePixels) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
    throw InvalidArgumentError(QStringLiteral("图片地址无效"));
  }
  const QString key = imageCacheKey(url, devicePixels);
  if (const QImage* image = state_->images.object(key)) co_return QImage(*image);
  std::weak_ptr<State> weak = state_;
  const std::function<QCoro::Task<QImage>()> start = [weak, url, devicePixels] {
    return fetchImage(weak, url, devicePixels);
  };
  QCoro::Task<QImage> fetch = state_->fetches[key].run(start);
  std::exception_ptr failure;
  QImage image;
  try {
    image = co_await std::move(fetch);
  } catch (...) {
    failure = std::current_exception();
  }
  if (const auto state = weak.lock()) {
    const auto it = state->fetches.find(key);
    if (it != state->fetches.end() && !it->second.isRunning()) state->fetches.erase(it);
  }
  if (failure) std::rethrow_exception(failure);
  co_return image;
}

QImage NetworkImageCache::cached(const QString& url, QSize devicePixels) const {
  const QImage* image = state_->images.object(imageCacheKey(QUrl(url.trimmed()), devicePixels));
  return image ? *image : QImage();
}

void NetworkImageCache::clear() { state_->images.clear(); }

qint64 NetworkImageCache::cachedBytes() const { return state_->images.totalCost(); }

}  // namespace vorn
