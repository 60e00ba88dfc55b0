#pragma once

#include <QCoro/QCoroTask>
#include <QtGlobal>
#include <memory>

#include "platform/http/download_options.h"
#include "platform/http/http_client_options.h"
#include "platform/http/http_response.h"
#include "platform/http/request_options.h"

class QNetworkAccessManager;

namespace vorn::platform {

// Direct GET requests without stages: health checks, small files, and downloads streamed into a
// file. Each instance has its own connections and base options (time-outs, headers, status
// test). Destroying it drops its open connections at once; requests still in flight fail as
// cancel.
class PlainHttpClient {
 public:
  PlainHttpClient();
  ~PlainHttpClient();
  PlainHttpClient(const PlainHttpClient&) = delete;
  PlainHttpClient& operator=(const PlainHttpClient&) = delete;

  HttpClientOptions& options() { return options_; }
  const HttpClientOptions& options() const { return options_; }

  // GET with the whole body in the response; a body over `maxBytes` (negative = no limit) fails
  // with ResponseTooLargeError. Failures are HttpError, as with HttpClient.
  QCoro::Task<HttpResponse> get(RequestOptions options, qint64 maxBytes = -1);

  // GET that streams a 2xx body into `download.sink` (the response's body stays empty).
  // A declared "Content-Length" over the limit fails before any byte is written; a body that
  // grows past it fails as soon as it does (the sink then holds at most the limit).
  QCoro::Task<HttpResponse> download(RequestOptions options, DownloadOptions download);

 private:
  HttpClientOptions options_;
  std::unique_ptr<QNetworkAccessManager> manager_;
};

}  // namespace vorn::platform
