#pragma once

#include "platform/platform_api.h"
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>
#include <chrono>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>

#include "platform/http/cancel_token.h"
#include "platform/http/http_error.h"
#include "platform/http/http_response.h"
#include "platform/http/request_options.h"

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace vorn::platform {

// One exchange with the server, below the stages: builds the Qt request, watches the connect,
// send and receive limits with timers (Qt's own transfer time-out only measures inactivity),
// honours the cancel token, and collects the reply. Used by HttpClient and PlainHttpClient.
//
// The phases: connecting from the start until the connection carries the first bytes of the
// request; sending until the body has been written; receiving until the reply is complete. Each
// limit covers its whole phase. A reply head arriving early ends the earlier phases.
class VORN_PLATFORM_API HttpTransfer : public QObject {
  Q_OBJECT

 public:
  using Progress = std::function<void(qint64 received, qint64 total)>;

  // `options` must be complete (the client's base options applied).
  HttpTransfer(QNetworkAccessManager* manager, RequestOptions options);
  ~HttpTransfer() override;

  // Streams the body of a 2xx reply into `sink` instead of memory, at most kSinkBacklog bytes
  // ahead of what the sink has written (bytesToWrite()).
  void setSink(QIODevice* sink) { sink_ = sink; }
  // With a sink: the body of a reply that is not 2xx is cut at `limit` bytes and the reply ends
  // there; negative = no limit.
  void setOtherBodyLimit(qint64 limit) { otherBodyLimit_ = limit; }
  // Called with the status and headers when the head arrives; what it throws fails the transfer.
  void setHeadCheck(std::function<void(int status, const HttpHeaders& headers)> check) {
    headCheck_ = std::move(check);
  }
  // Fails with ResponseTooLargeError when the body is larger; negative = no limit.
  void setMaxBodyBytes(qint64 limit) { maxBodyBytes_ = limit; }
  // Fails as receiveTimeout when the body pauses this long between chunks; zero = no limit.
  void setIdleTimeout(std::chrono::milliseconds limit) { idleTimeout_ = limit; }
  // Fails as receiveTimeout when no response head has arrived this long after the start; zero =
  // no limit.
  void setHeadTimeout(std::chrono::milliseconds limit) { headTimeout_ = limit; }
  // Called after each chunk with the bytes so far and the declared length (0 when unknown).
  void setProgress(Progress progress) { progress_ = std::move(progress); }

  // Sends the request and waits for the whole reply. Throws HttpError (or a subclass); a reply
  // whose status fails the request's status test (when it has one) fails as badResponse with
  // the reply attached. Call once.
  QCoro::Task<HttpResponse> run();

 private:
  enum class Phase { idle, connecting, sending, receiving, settled };

  void start();
  void connectReply();
  void enterSending();
  void enterReceiving();
  void startPhaseTimer(std::optional<std::chrono::milliseconds> limit);
  void onPhaseTimeout();
  void onUploadProgress(qint64 sent, qint64 total);
  void onMetaDataChanged();
  void onReadyRead();
  void takeAvailable(bool toTheEnd);
  void onFinished();
  void onReplyDestroyed();
  qint64 streamChunk(bool toTheEnd);
  qint64 appendChunk(qint64 available);
  HttpHeaders replyHeaders() const;
  HttpResponse buildResponse();
  void fail(HttpError::Kind kind, const QString& message);
  void fail(std::exception_ptr error);
  void settle();
  void releaseReply();

  struct SettledAwaiter {
    HttpTransfer* transfer;
    bool await_ready() const noexcept { return transfer->phase_ == Phase::settled; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { transfer->waiter_ = waiter; }
    void await_resume() const noexcept {}
  };

  QPointer<QNetworkAccessManager> manager_;
  RequestOptions options_;
  QIODevice* sink_ = nullptr;
  qint64 maxBodyBytes_ = -1;
  qint64 otherBodyLimit_ = -1;
  std::function<void(int status, const HttpHeaders& headers)> headCheck_;
  std::chrono::milliseconds idleTimeout_{0};
  std::chrono::milliseconds headTimeout_{0};
  Progress progress_;

  QPointer<QNetworkReply> reply_;
  Phase phase_ = Phase::idle;
  qint64 bodySize_ = 0;
  bool uploadDone_ = false;
  bool headSeen_ = false;
  bool streaming_ = false;
  int redirects_ = 0;
  qint64 received_ = 0;
  qint64 declaredLength_ = 0;
  QByteArray body_;
  QTimer phaseTimer_;
  QTimer idleTimer_;
  QTimer headTimer_;
  CancelToken::Subscription cancelSubscription_;

  std::optional<HttpResponse> response_;
  std::exception_ptr error_;
  std::coroutine_handle<> waiter_;
};

}  // namespace vorn::platform
