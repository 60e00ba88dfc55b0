#include "app/services/update/pc_update_service.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <exception>
#include <memory>

#include "app/config/api_config.h"
#include "app/services/update/installer_launcher.h"
#include "app/services/update/pc_app_meta_service.h"
#include "app/services/update/update_package.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/http/download_options.h"
#include "platform/http/http_client.h"
#include "platform/http/http_error.h"
#include "platform/http/plain_http_client.h"
#include "platform/http/response_too_large_error.h"
#include "platform/storage/background_file_writer.h"

namespace vorn {
namespace {

using platform::HttpResponse;
using platform::RequestOptions;
using platform::StateError;

bool isUpdateRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool belowServerErrors(int status) { return status <= 499; }

struct Origin {
  QString scheme;
  QString host;
  int port = -1;
  bool operator==(const Origin&) const = default;
};

Origin originOf(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  return {scheme, url.host().toLower(), url.port(scheme == QStringLiteral("https") ? 443 : 80)};
}

// The redirect's target: none when the reply has no "Location"; two or more fail.
std::optional<QUrl> redirectTarget(const HttpResponse& response, const QUrl& current) {
  const QStringList locations = response.headers.values(QStringLiteral("location"));
  if (locations.size() > 1) throw platform::FormatError("重定向目标不唯一");
  if (locations.isEmpty() || locations.first().trimmed().isEmpty()) return std::nullopt;
  const QUrl next = current.resolved(QUrl(locations.first().trimmed()));
  return ApiConfig::requireHttps(next.toString(QUrl::FullyEncoded));
}

RequestOptions plainUpdateGet(const QUrl& url) {
  RequestOptions options;
  options.path = url.toString(QUrl::FullyEncoded);
  options.followRedirects = false;
  options.validateStatus = belowServerErrors;
  return options;
}

// The declared length of the package, checked when the reply's head arrives: one decimal
// number within the limit, or none (Qt joins a repeated header's values with ", ").
void checkDeclaredLength(const platform::HttpHeaders& headers, qint64 limit) {
  const QStringList lengths = headers.values(QStringLiteral("content-length"));
  if (lengths.size() > 1) throw StateError("安装包大小无效或超过下载限制");
  if (lengths.isEmpty()) return;
  bool ok = false;
  const qint64 length = lengths.first().trimmed().toLongLong(&ok, 10);
  if (!ok || length < 0 || length > limit) throw StateError("安装包大小无效或超过下载限制");
}

QString createDownloadFolder(const QString& temporary) {
  QDir().mkpath(temporary);
  QTemporaryDir folder(QDir(temporary).filePath(PCUpdateService::kFolderPrefix + "XXXXXX"));
  if (!folder.isValid()) {
    throw platform::Error(QStringLiteral("无法创建更新下载目录: %1").arg(folder.errorString()));
  }
  folder.setAutoRemove(false);
  return folder.path();
}

// The written package's file steps, on a worker: its kind from its first bytes, its name, and
// the checks of the whole file. Gives the package's path.
QString settlePackage(const QString& folder, const UpdateDownloadSettings& limits) {
  const QString partialPath = QDir(folder).filePath(PCUpdateService::kPartialFileName);
  QFile written(partialPath);
  if (!written.open(QIODevice::ReadOnly)) {
    throw platform::Error(QStringLiteral("无法读取安装包: %1").arg(written.errorString()));
  }
  const auto kind = update_package::extensionFromHeader(written.read(8));
  written.close();
  if (!kind) throw StateError("下载内容不是有效的 Windows 安装包");

  const QString packagePath = QDir(folder).filePath(PCUpdateService::kPackageBaseName + *kind);
  if (!QFile::rename(partialPath, packagePath)) {
    throw platform::Error(QStringLiteral("无法保存安装包: %1").arg(packagePath));
  }
  update_package::validateFile(packagePath, limits);
  return packagePath;
}

QCoro::Task<QString> settlePackageOnWorker(QString folder, UpdateDownloadSettings limits) {
  return platform::runOnWorker([folder, limits] { return settlePackage(folder, limits); });
}

// The requests of one download, the package's body going to `partial` (open).
QCoro::Task<HttpResponse> requestPackage(QUrl address, platform::BackgroundFileWriter& partial,
                                         UpdateDownloadSettings limits,
                                         platform::CancelToken cancel,
                                         PCUpdateService::Progress progress) {
  platform::PlainHttpClient client;
  client.options().connectTimeout = limits.connectTimeout;
  client.options().receiveTimeout = limits.receiveTimeout;
  QUrl current = ApiConfig::requireHttps(address.toString(QUrl::FullyEncoded));
  RequestOptions request;
  HttpResponse response;
  for (int requests = 1;; ++requests) {
    request = plainUpdateGet(current);
    request.responseType = platform::ResponseType::bytes;
    request.cancelToken = cancel;
    platform::DownloadOptions sink;
    sink.sink = &partial;
    sink.maxBytes = limits.maxPackageBytes;
    sink.idleTimeout = limits.chunkPause;
    sink.onHead = [limit = limits.maxPackageBytes](int status, const platform::HttpHeaders& headers) {
      if (status == 200) checkDeclaredLength(headers, limit);
    };
    sink.progress = [cancel, progress](qint64 received, qint64 total) {
      if (progress && !cancel.isCancelled()) progress(received, total);
    };
    try {
      auto transfer = client.download(request, std::move(sink));
      response = co_await std::move(transfer);
    } catch (const platform::ResponseTooLargeError& error) {
      throw StateError(error.byDeclaredLength() ? "安装包大小无效或超过下载限制"
                                                : "安装包超过大小限制");
    }
    if (!isUpdateRedirect(response.statusCode)) break;
    const auto next = redirectTarget(response, current);
    if (!next) throw StateError("下载重定向缺少目标");
    if (requests > limits.maxRedirects) throw StateError("下载重定向次数过多");
    current = *next;
  }
  if (response.statusCode != 200) {
    throw StateError(QStringLiteral("安装包下载失败：%1").arg(response.statusCode));
  }
  co_return response;
}

// Steps of one download after its folder exists; the caller removes the folder on failure.
// The body is written on a worker; every write has ended (and the file is closed) before this
// ends, also on failure, so that the folder can go.
QCoro::Task<QString> fetchPackage(QUrl address, QString folder, UpdateDownloadSettings limits,
                                  platform::CancelToken cancel, PCUpdateService::Progress progress) {
  platform::BackgroundFileWriter partial(QDir(folder).filePath(PCUpdateService::kPartialFileName));
  partial.open(QIODevice::WriteOnly);
  std::optional<HttpResponse> response;
  std::exception_ptr failure;
  try {
    auto requesting = requestPackage(address, partial, limits, cancel, std::move(progress));
    response = co_await std::move(requesting);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    auto discarding = partial.discard();
    co_await std::move(discarding);
    std::rethrow_exception(failure);
  }
  try {
    auto finishing = partial.finish();
    co_await std::move(finishing);
  } catch (const platform::Error& error) {
    failure = std::make_exception_ptr(
        platform::Error(QStringLiteral("无法写入安装包: %1").arg(QString::fromUtf8(error.what()))));
  }
  if (failure) std::rethrow_exception(failure);
  const RequestOptions request = response->requestOptions;
  if (cancel.isCancelled()) throw platform::HttpError::cancelled(request);
  auto settling = settlePackageOnWorker(folder, limits);
  const QString packagePath = co_await std::move(settling);
  if (cancel.isCancelled()) throw platform::HttpError::cancelled(request);
  co_return QDir::toNativeSeparators(packagePath);
}

}  // namespace

PCUpdateService::PCUpdateService(Dependencies dependencies)
    : dependencies_(std::move(dependencies)) {}

QCoro::Task<std::optional<Json>> PCUpdateService::fetchMetadata() {
  const platform::AliveToken alive = lifetime_.token();
  platform::HttpClient& client = *dependencies_.client;
  const Json security = dependencies_.meta->decryptionSettings();
  std::optional<Json> document;
  const int maxRedirects = dependencies_.download.maxRedirects;
  try {
    QUrl current = ApiConfig::requireHttps(dependencies_.config->buildUrl());
    const Origin origin = originOf(current);
    for (int requests = 1; requests <= maxRedirects + 1; ++requests) {
      auto sending = client.request(plainUpdateGet(current));
      const HttpResponse response = co_await std::move(sending);
      if (!alive) co_return std::nullopt;
      if (isUpdateRedirect(response.statusCode)) {
        const auto next = redirectTarget(response, current);
        if (!next || !(originOf(*next) == origin)) co_return std::nullopt;
        current = *next;
        continue;
      }
      if (response.statusCode != 200) co_return std::nullopt;
      auto opening = PCAppMetaService::openReply(response.data, security,
                                                 PCAppMetaService::SealedWithoutText::none);
      document = co_await std::move(opening);
      break;
    }
  } catch (...) {
    document.reset();
  }
  co_return std::optional<Json>(document);
}

QCoro::Task<std::optional<PCUpdateInfo>> PCUpdateService::fetchAvailable() {
  const platform::AliveToken alive = lifetime_.token();
  const auto document = co_await fetchMetadata();
  if (!alive || !document) co_return std::nullopt;
  const auto update = PCAppMetaService::map(document->value("update", Json()));
  if (!update) co_return std::nullopt;
  PCUpdateInfo offer = PCUpdateInfo::fromJson(*update);
  if (dependencies_.installedVersionCode < offer.versionCode) co_return offer;
  co_return std::nullopt;
}

QCoro::Task<QString> PCUpdateService::download(PCUpdateInfo offer, platform::CancelToken cancel,
                                               Progress progress) {
  const auto address = offer.downloadUri();
  if (!address) throw StateError("安装包下载地址必须使用 HTTP 或 HTTPS");
  const UpdateDownloadSettings limits = dependencies_.download;
  const QString folder = createDownloadFolder(dependencies_.folders.temporary);
  std::exception_ptr failure;
  QString package;
  try {
    auto fetching = fetchPackage(*address, folder, limits, cancel, std::move(progress));
    package = co_await std::move(fetching);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return package;
  QDir(folder).removeRecursively();
  std::rethrow_exception(failure);
}

QCoro::Task<void> PCUpdateService::launchInstaller(QString path) {
  const std::shared_ptr<const InstallerLauncher> launcher = dependencies_.launcher;
  const auto launch = [launcher, path] { launcher->launch(path); };
  co_await platform::runOnWorker(launch);
}

}  // namespace vorn
