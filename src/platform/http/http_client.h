#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <memory>
#include <vector>

#include "platform/http/http_client_options.h"
#include "platform/http/http_response.h"
#include "platform/http/interceptor.h"
#include "platform/http/request_options.h"

class QNetworkAccessManager;

namespace vorn::platform {

// An HTTP client whose requests pass through ordered stages (see Interceptor):
//   request stages in order -> transport -> response stages in order  (accepted status)
//                                        -> error stages in order     (any failure)
// A stage that resolves or rejects ends the request: the caller receives that reply or failure
// and no later stage of any phase runs. A cancelled token ends the request as a cancel failure
// at once, also while a stage is still working (its late outcome is dropped); that failure goes
// through the error stages. Requests take a snapshot of the stages when they start, so editing
// interceptors() affects only later requests.
//
// The client must outlive the requests it runs; destroying it drops open connections, and the
// transfers still in flight fail as cancel.
class HttpClient {
 public:
  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  HttpClientOptions& options() { return options_; }
  const HttpClientOptions& options() const { return options_; }
  std::vector<std::shared_ptr<Interceptor>>& interceptors() { return interceptors_; }

  // Sends a new request: what it leaves unset comes from options().
  QCoro::Task<HttpResponse> request(RequestOptions options);
  QCoro::Task<HttpResponse> get(const QString& path, RequestOptions options = {});
  QCoro::Task<HttpResponse> post(const QString& path, RequestBody body = {},
                                 RequestOptions options = {});

  // Sends a request again through every stage, as it stands (extras, token and headers
  // included); used to re-send a request that already went through the stages. Like request(),
  // it fills only what is still unset.
  QCoro::Task<HttpResponse> fetch(RequestOptions options);

 private:
  HttpClientOptions options_;
  std::vector<std::shared_ptr<Interceptor>> interceptors_;
  std::unique_ptr<QNetworkAccessManager> manager_;
};

}  // namespace vorn::platform
