#include "app/services/cache/network_image_cache.h"

#include <QCache>
#include <QUrl>
#include <map>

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
  platform::PlainHttpClient client;
};

namespace {

constexpr std::chrono::seconds kFetchLimit{20};

qsizetype costOf(const QImage& image) { return std::max<qsizetype>(1, image.sizeInBytes()); }

QCoro::Task<QImage> fetchImage(std::weak_ptr<NetworkImageCache::State> weak, QUrl url) {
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
  // Decoding a large poster takes longer than the event loop may be held.
  const QByteArray body = response.body;
  const auto decode = [body] { return QImage::fromData(body); };
  QImage image = co_await platform::runOnWorker(decode);
  if (image.isNull()) throw Error(QStringLiteral("图片无法解码"));
  if (const auto alive = weak.lock()) {
    alive->images.insert(url.toString(), new QImage(image), costOf(image));
  }
  co_return image;
}

}  // namespace

NetworkImageCache::NetworkImageCache(qint64 budgetBytes)
    : state_(std::make_shared<State>(budgetBytes)) {}

NetworkImageCache::~NetworkImageCache() = default;

QCoro::Task<QImage> NetworkImageCache::load(QString address) {
  const QUrl url(address.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
    throw InvalidArgumentError(QStringLiteral("图片地址无效"));
  }
  const QString key = url.toString();
  if (const QImage* image = state_->images.object(key)) co_return QImage(*image);
  std::weak_ptr<State> weak = state_;
  const std::function<QCoro::Task<QImage>()> start = [weak, url] { return fetchImage(weak, url); };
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

QImage NetworkImageCache::cached(const QString& url) const {
  const QImage* image = state_->images.object(QUrl(url.trimmed()).toString());
  return image ? *image : QImage();
}

void NetworkImageCache::clear() { state_->images.clear(); }

qint64 NetworkImageCache::cachedBytes() const { return state_->images.totalCost(); }

}  // namespace vorn
