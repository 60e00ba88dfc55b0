#include "platform/http/plain_http_client.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include "platform/http/http_transfer.h"

namespace vorn::platform {

namespace {

QCoro::Task<HttpResponse> transfer(QPointer<QNetworkAccessManager> manager, RequestOptions options,
                                   DownloadOptions download) {
  HttpTransfer transfer(manager, std::move(options));
  transfer.setSink(download.sink);
  if (download.sink) transfer.setOtherBodyLimit(download.maxOtherBodyBytes);
  transfer.setHeadCheck(std::move(download.onHead));
  transfer.setMaxBodyBytes(download.maxBytes);
  transfer.setIdleTimeout(download.idleTimeout);
  transfer.setHeadTimeout(download.headTimeout);
  transfer.setProgress(std::move(download.progress));
  co_return co_await transfer.run();
}

}  // namespace

PlainHttpClient::PlainHttpClient() : manager_(std::make_unique<QNetworkAccessManager>()) {}

PlainHttpClient::~PlainHttpClient() = default;

QCoro::Task<HttpResponse> PlainHttpClient::get(RequestOptions options, qint64 maxBytes) {
  DownloadOptions limits;
  limits.maxBytes = maxBytes;
  return download(std::move(options), std::move(limits));
}

QCoro::Task<HttpResponse> PlainHttpClient::download(RequestOptions options,
                                                    DownloadOptions download) {
  options.method = QStringLiteral("GET");
  return transfer(manager_.get(), options_.applyTo(std::move(options)), std::move(download));
}

}  // namespace vorn::platform
