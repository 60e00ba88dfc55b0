#pragma once

#include <QByteArray>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <chrono>
#include <utility>

namespace vorn::testing {

// What a plain Qt client saw of one exchange with the fake service.
struct FetchResult {
  int status = 0;
  QByteArray body;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QByteArray location;
  QByteArray contentType;
  qint64 headAfterMs = -1;  // when the reply's head arrived
  qint64 doneAfterMs = -1;  // when the reply finished
};

// Sends one request without following redirects.
inline QCoro::Task<FetchResult> fetch(QNetworkAccessManager& network, const QByteArray& method,
                                      const QUrl& url, const QByteArray& body = {},
                                      const QList<std::pair<QByteArray, QByteArray>>& headers = {},
                                      std::chrono::milliseconds transferTimeout = {}) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  for (const auto& [name, value] : headers) request.setRawHeader(name, value);
  if (transferTimeout.count() > 0)
    request.setTransferTimeout(static_cast<int>(transferTimeout.count()));
  QElapsedTimer clock;
  clock.start();
  QNetworkReply* reply = network.sendCustomRequest(request, method, body);
  FetchResult result;
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&result, &clock] {
    if (result.headAfterMs < 0) result.headAfterMs = clock.elapsed();
  });
  co_await reply;
  result.doneAfterMs = clock.elapsed();
  result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  result.body = reply->readAll();
  result.error = reply->error();
  result.location = reply->rawHeader("Location");
  result.contentType = reply->rawHeader("Content-Type");
  reply->deleteLater();
  co_return result;
}

}  // namespace vorn::testing
