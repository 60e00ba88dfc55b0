#include "app/services/cache/network_image_cache.h"

#include <QCache>
#include <QUrl>
#include <map>
#include <utility>

#include "app/services/cache/image_decoding.h"
#include "platform/async/serial_queue.h"
#include "platform/async/single_flight.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/http/plain_http_client.h"

namespace vorn {

using platform::Error;
using platform::InvalidArgumentError;

namespace {

// One address as the cache keeps it: the body as downloaded and the picture
// last decoded from it.
struct KeptPicture {
  KeptPicture(QByteArray body, QSize declared, QSize box, QImage image, qint64& pictureBytes)
      : body(std::move(body)),
        declared(declared),
        box(box),
        image(std::move(image)),
        pictureBytes(pictureBytes) {
    pictureBytes += this->image.sizeInBytes();
  }
  ~KeptPicture() { pictureBytes -= image.sizeInBytes(); }
  KeptPicture(const KeptPicture&) = delete;
  KeptPicture& operator=(const KeptPicture&) = delete;

  QByteArray body;
  QSize declared;  // the size the body's header declares (invalid: not told)
  QSize box;       // the box `image` was decoded for
  QImage image;
  qint64& pictureBytes;  // the cache's count of decoded bytes held

  qsizetype cost() const { return std::max<qsizetype>(1, body.size() + image.sizeInBytes()); }
  // Whether `image` is what the body decodes to for `devicePixels`.
  bool drawnFor(const QSize& devicePixels) const {
    if (image.isNull()) return false;
    if (box == devicePixels) return true;
    return keptAsSent(declared, box) && keptAsSent(declared, devicePixels);
  }
};

// A body decoded for a box, with what its header declares.
struct DecodedPicture {
  QImage image;
  QSize declared;
};

}  // namespace

struct NetworkImageCache::State {
  explicit State(qint64 budget) : pictures(static_cast<qsizetype>(budget)) {}

  // The decoded bytes of the pictures below; declared first, so it outlives them.
  qint64 pictureBytes = 0;
  // Keyed by address.
  QCache<QString, KeptPicture> pictures;
  // One download per address, one decode per address and box.
  std::map<QString, platform::SingleFlight<QByteArray>> downloads;
  std::map<QString, platform::SingleFlight<QImage>> draws;
  // One decode at a time: a large body is held at full size while decoded.
  platform::SerialQueue decodes;
  platform::PlainHttpClient client;
  // Moved on by clear(): what a fetch started before brings is not kept.
  quint64 clears = 0;
};

namespace {

using State = NetworkImageCache::State;

constexpr std::chrono::seconds kFetchLimit{20};

QString addressKey(const QUrl& url) { return url.toString(); }

QString drawKey(const QUrl& url, const QSize& devicePixels) {
  const QSize box = devicePixels.isEmpty() ? QSize() : devicePixels;
  return addressKey(url) + QStringLiteral(" @%1x%2").arg(box.width()).arg(box.height());
}

// Runs `operation` as the flight of `key` in `flights`, forgetting the slot
// once nobody shares it any more.
template <class T>
QCoro::Task<T> shared(std::weak_ptr<State> weak, std::map<QString, platform::SingleFlight<T>> State::*flights,
                      QString key, std::function<QCoro::Task<T>()> operation) {
  const auto state = weak.lock();
  if (!state) throw platform::StateError("image cache released");
  QCoro::Task<T> flight = ((*state).*flights)[key].run(std::move(operation));
  std::exception_ptr failure;
  T value{};
  try {
    value = co_await std::move(flight);
  } catch (...) {
    failure = std::current_exception();
  }
  if (const auto alive = weak.lock()) {
    auto& map = (*alive).*flights;
    const auto it = map.find(key);
    if (it != map.end() && !it->second.isRunning()) map.erase(it);
  }
  if (failure) std::rethrow_exception(failure);
  co_return value;
}

QCoro::Task<QByteArray> download(std::weak_ptr<State> weak, QUrl url) {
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
  co_return response.body;
}

// A plain function, so that the worker's lambda never lives in a coroutine
// frame.
QCoro::Task<DecodedPicture> decodeInTurn(platform::SerialQueue& decodes, QByteArray body,
                                         QSize devicePixels) {
  return decodes.run([body = std::move(body), devicePixels]() -> QCoro::Task<DecodedPicture> {
    return platform::runOnWorker([body, devicePixels] {
      return DecodedPicture{decodeImageForBox(body, devicePixels), declaredImageSize(body)};
    });
  });
}

// Keeps the body and its picture for the box under the address (replacing
// the picture of another box); not kept when it alone exceeds the budget.
void keep(State& state, const QString& address, QByteArray body, const DecodedPicture& decoded,
          const QSize& devicePixels) {
  // Taken out first: QCache makes room for a replacement as if the entry it
  // replaces stayed, and would let another address go for nothing.
  state.pictures.remove(address);
  auto* kept = new KeptPicture(std::move(body), decoded.declared, devicePixels, decoded.image,
                               state.pictureBytes);
  state.pictures.insert(address, kept, kept->cost());
}

// The address's picture for the box: from the kept body when there is one,
// else from a download.
QCoro::Task<QImage> draw(std::weak_ptr<State> weak, QUrl url, QSize devicePixels) {
  const QString address = addressKey(url);
  QByteArray body;
  quint64 clears = 0;
  {
    const auto state = weak.lock();
    if (!state) throw platform::StateError("image cache released");
    clears = state->clears;
    if (const KeptPicture* kept = state->pictures.object(address)) body = kept->body;
  }
  if (body.isNull()) {
    std::function<QCoro::Task<QByteArray>()> start = [weak, url] { return download(weak, url); };
    QCoro::Task<QByteArray> downloading =
        shared<QByteArray>(weak, &State::downloads, address, std::move(start));
    body = co_await std::move(downloading);
    // Kept at once: a box asked for while this one decodes needs no download.
    if (const auto alive = weak.lock();
        alive && alive->clears == clears && !alive->pictures.contains(address)) {
      keep(*alive, address, body, DecodedPicture{}, QSize());
    }
  }
  const auto state = weak.lock();
  if (!state) throw platform::StateError("image cache released");
  QCoro::Task<DecodedPicture> decoding = decodeInTurn(state->decodes, body, devicePixels);
  DecodedPicture decoded;
  try {
    decoded = co_await std::move(decoding);
  } catch (...) {
    // A body that is no picture is not kept.
    if (const auto alive = weak.lock()) {
      const KeptPicture* kept = alive->pictures.object(address);
      if (kept && kept->image.isNull()) alive->pictures.remove(address);
    }
    throw;
  }
  if (const auto alive = weak.lock(); alive && alive->clears == clears) {
    keep(*alive, address, std::move(body), decoded, devicePixels);
  }
  co_return decoded.image;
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
  if (const KeptPicture* kept = state_->pictures.object(addressKey(url));
      kept && kept->drawnFor(devicePixels)) {
    co_return kept->image;
  }
  std::weak_ptr<State> weak = state_;
  // No temporary lives across the wait: each is a named local of the frame.
  std::function<QCoro::Task<QImage>()> start = [weak, url, devicePixels] {
    return draw(weak, url, devicePixels);
  };
  QCoro::Task<QImage> drawing =
      shared<QImage>(weak, &State::draws, drawKey(url, devicePixels), std::move(start));
  QImage image = co_await std::move(drawing);
  co_return image;
}

QImage NetworkImageCache::cached(const QString& url, QSize devicePixels) const {
  const KeptPicture* kept = state_->pictures.object(addressKey(QUrl(url.trimmed())));
  return kept && kept->drawnFor(devicePixels) ? kept->image : QImage();
}

void NetworkImageCache::clear() {
  state_->pictures.clear();
  ++state_->clears;
}

qint64 NetworkImageCache::cachedBytes() const { return state_->pictures.totalCost(); }

qint64 NetworkImageCache::pictureBytes() const { return state_->pictureBytes; }

}  // namespace vorn
