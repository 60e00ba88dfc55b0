#include "app/services/announcement/dynamic_splash_service.h"

#include <QUrl>

#include "app/services/announcement/splash_cache.h"
#include "platform/async/with_timeout.h"
#include "platform/async/worker.h"
#include "platform/core/json.h"
#include "platform/http/plain_http_client.h"

namespace vorn {
namespace {

struct CachedState {
  Json metadata = Json::object();
  std::optional<QByteArray> image;
};

CachedState loadCached(const SplashCachePaths& paths, const QString& url) {
  splash_cache::recover(paths);
  return {splash_cache::readMetadata(paths), splash_cache::readCachedForUrl(paths, url)};
}

QString metadataText(const Json& metadata, const char* key) {
  const auto found = metadata.find(key);
  if (found == metadata.end() || !found->is_string()) return {};
  return QString::fromStdString(found->get<std::string>());
}

platform::RequestOptions conditionalGet(const QString& url, const CachedState& cached) {
  platform::RequestOptions options;
  options.path = url;
  options.responseType = platform::ResponseType::bytes;
  options.validateStatus = [](int) { return true; };
  options.headers.set(QStringLiteral("Cache-Control"), QStringLiteral("no-cache"));
  if (cached.image) {
    const QString etag = metadataText(cached.metadata, "etag");
    const QString lastModified = metadataText(cached.metadata, "last_modified");
    if (!etag.isEmpty()) options.headers.set(QStringLiteral("If-None-Match"), etag);
    if (!lastModified.isEmpty()) {
      options.headers.set(QStringLiteral("If-Modified-Since"), lastModified);
    }
  }
  return options;
}

Json newMetadata(const QString& url, const QString& digest, const platform::HttpResponse& reply) {
  Json metadata = Json::object();
  metadata["url"] = url.toStdString();
  metadata["sha256"] = digest.toStdString();
  metadata["image_file"] = ("pc_splash_" + digest + ".image").toStdString();
  metadata["etag"] = reply.headers.value(QStringLiteral("etag")).value_or(QString()).toStdString();
  metadata["last_modified"] =
      reply.headers.value(QStringLiteral("last-modified")).value_or(QString()).toStdString();
  return metadata;
}

bool isWebAddress(const QString& url) {
  const QString scheme = QUrl(url).scheme().toLower();
  return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

}  // namespace

DynamicSplashService::DynamicSplashService(platform::StandardFolders folders)
    : applicationSupport_(std::move(folders.applicationSupport)) {}

QCoro::Task<std::optional<QByteArray>> DynamicSplashService::readCached(QString url) const {
  const SplashCachePaths paths = SplashCachePaths::in(applicationSupport_);
  const auto read = [paths, url] { return loadCached(paths, url).image; };
  std::optional<QByteArray> image;
  try {
    image = co_await platform::runOnWorker(read);
  } catch (...) {
    image.reset();
  }
  co_return image;
}

QCoro::Task<std::optional<QByteArray>> DynamicSplashService::refresh(QString url) const {
  if (url.isEmpty() || !isWebAddress(url)) co_return std::nullopt;
  const SplashCachePaths paths = SplashCachePaths::in(applicationSupport_);
  CachedState cached;
  try {
    const auto load = [paths, url] { return loadCached(paths, url); };
    cached = co_await platform::runOnWorker(load);
  } catch (...) {
    co_return std::nullopt;
  }
  try {
    platform::PlainHttpClient client;
    auto request = client.get(conditionalGet(url, cached), splash_cache::kMaxImageBytes);
    auto limited = platform::withTimeout(std::move(request), kRequestLimit,
                                         QStringLiteral("启动图请求超时"));
    const platform::HttpResponse reply = co_await std::move(limited);
    if (reply.statusCode != 200 || !splash_cache::isSupportedImage(reply.body)) {
      co_return cached.image;
    }
    const QString digest = splash_cache::sha256Hex(reply.body);
    if (cached.image && metadataText(cached.metadata, "url") == url &&
        metadataText(cached.metadata, "sha256") == digest) {
      co_return cached.image;
    }
    const Json metadata = newMetadata(url, digest, reply);
    const QByteArray bytes = reply.body;
    const auto store = [paths, bytes, metadata] { splash_cache::replace(paths, bytes, metadata); };
    co_await platform::runOnWorker(store);
    co_return bytes;
  } catch (...) {
  }
  co_return cached.image;
}

}  // namespace vorn
