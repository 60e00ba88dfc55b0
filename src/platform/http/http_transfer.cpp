#include "platform/http/http_transfer.h"

#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

#include "platform/async/worker.h"
#include "platform/core/json_parse.h"
#include "platform/http/response_too_large_error.h"

namespace vorn::platform {

namespace {

using Kind = HttpError::Kind;

constexpr qint64 kLargestReservedBody = 64LL * 1024 * 1024;

// A streamed body is read in chunks of at most this size, and no further while the sink has
// this much still to write: Qt then holds at most kStreamReadBuffer and stops reading the
// socket, so a disk slower than the network does not fill the memory.
constexpr qint64 kStreamChunk = 1024 * 1024;
constexpr qint64 kSinkBacklog = 8 * 1024 * 1024;
constexpr qint64 kStreamReadBuffer = 1024 * 1024;

// JSON bodies from this size on are parsed on a worker: parsing 32 KiB takes about 0.3 ms, a
// catalogue of 1 MiB about 5 ms, which the event loop shared by both windows must not stall for.
constexpr qsizetype kParseHereBelow = 32 * 1024;

// Qt reports some HTTP statuses as reply errors too; those replies are still replies, and the
// status test decides about them.
bool isStatusError(QNetworkReply::NetworkError error) {
  return (error >= QNetworkReply::ContentAccessDenied &&
          error <= QNetworkReply::UnknownContentError) ||
         error == QNetworkReply::ProtocolInvalidOperationError ||
         (error >= QNetworkReply::InternalServerError &&
          error <= QNetworkReply::UnknownServerError);
}

Kind kindOf(QNetworkReply::NetworkError error) {
  if (error == QNetworkReply::OperationCanceledError) return Kind::cancel;
  // Qt numbers the network layer's errors 1-99 and the proxy's 101-199.
  if (error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownProxyError) {
    return Kind::connectionError;
  }
  return Kind::unknown;
}

bool isFollowedRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 ||
         status == 308;
}

bool holdsLineBreakOrNul(const QString& text) {
  return text.contains(QChar('\r')) || text.contains(QChar('\n')) || text.contains(QChar('\0'));
}

struct EncodedBody {
  bool present = false;
  QByteArray bytes;
  QString contentType;
};

EncodedBody encodeBody(const RequestBody& body) {
  if (const auto* json = std::get_if<vorn::Json>(&body)) {
    const auto text = json->dump(-1, ' ', false, vorn::Json::error_handler_t::replace);
    return {true, QByteArray::fromStdString(text), QStringLiteral("application/json")};
  }
  if (const auto* text = std::get_if<QString>(&body)) {
    return {true, text->toUtf8(), QStringLiteral("text/plain; charset=utf-8")};
  }
  if (const auto* bytes = std::get_if<QByteArray>(&body)) {
    return {true, *bytes, QStringLiteral("application/octet-stream")};
  }
  return {};
}

// The body as UTF-8 text, malformed sequences replaced by U+FFFD. Valid text (nearly always) is
// taken as it is, without the round trip through UTF-16.
std::string utf8Text(const QByteArray& body) {
  if (body.isValidUtf8()) return body.toStdString();
  return QString::fromUtf8(body).toStdString();
}

vorn::Json decodeData(const QByteArray& body, ResponseType type) {
  switch (type) {
    case ResponseType::bytes:
      return nullptr;
    case ResponseType::text:
      return utf8Text(body);
    case ResponseType::json:
      break;
  }
  if (body.isEmpty()) return nullptr;
  std::optional<vorn::Json> parsed = vorn::tryParseJson(vorn::byteView(body));
  if (!parsed) return utf8Text(body);
  return std::move(*parsed);
}

bool parsesOnWorker(const QByteArray& body, ResponseType type) {
  return type == ResponseType::json && body.size() >= kParseHereBelow;
}

qint64 milliseconds(std::optional<std::chrono::milliseconds> limit) {
  return limit ? limit->count() : 0;
}

}  // namespace

HttpTransfer::HttpTransfer(QNetworkAccessManager* manager, RequestOptions options)
    : manager_(manager), options_(std::move(options)) {
  phaseTimer_.setSingleShot(true);
  idleTimer_.setSingleShot(true);
  headTimer_.setSingleShot(true);
  connect(&headTimer_, &QTimer::timeout, this, [this] {
    fail(Kind::receiveTimeout,
         QStringLiteral("No response head within %1 ms").arg(headTimeout_.count()));
  });
  connect(&phaseTimer_, &QTimer::timeout, this, &HttpTransfer::onPhaseTimeout);
  connect(&idleTimer_, &QTimer::timeout, this, [this] {
    fail(Kind::receiveTimeout,
         QStringLiteral("No data received for %1 ms").arg(idleTimeout_.count()));
  });
}

HttpTransfer::~HttpTransfer() {
  phase_ = Phase::settled;
  releaseReply();
}

QCoro::Task<HttpResponse> HttpTransfer::run() {
  start();
  co_await SettledAwaiter{this};
  if (error_) std::rethrow_exception(error_);
  if (parsesOnWorker(response_->body, response_->requestOptions.responseType)) {
    // The transfer lives in the awaiting coroutine's frame, so it outlasts this wait.
    auto parse = [body = response_->body, type = response_->requestOptions.responseType] {
      return decodeData(body, type);
    };
    response_->data = co_await runOnWorker(std::move(parse));
  }
  // The reply holds the request now.
  const RequestOptions& options = response_->requestOptions;
  if (options.validateStatus && !options.validateStatus(response_->statusCode)) {
    const QString message =
        QStringLiteral("The server answered with status %1").arg(response_->statusCode);
    RequestOptions request = options;
    throw HttpError(Kind::badResponse, std::move(request), message, std::move(response_));
  }
  co_return std::move(*response_);
}

void HttpTransfer::start() {
  phase_ = Phase::connecting;
  if (headTimeout_.count() > 0) headTimer_.start(headTimeout_);
  if (options_.isCancelled()) return fail(std::make_exception_ptr(HttpError::cancelled(options_)));
  if (!manager_) return fail(Kind::cancel, QStringLiteral("The HTTP client was closed"));

  const QUrl url = options_.url();
  if (!url.isValid()) {
    return fail(Kind::unknown,
                !RequestOptions::isAbsoluteUrl(options_.path) && options_.baseUrl.isEmpty()
                    ? QStringLiteral("No server address for the path \"%1\"").arg(options_.path)
                    : QStringLiteral("Invalid address \"%1\"").arg(url.toString()));
  }
  const QString scheme = url.scheme().toLower();
  if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
    return fail(Kind::unknown, QStringLiteral("Not an HTTP address: \"%1\"").arg(url.toString()));
  }

  const EncodedBody body = encodeBody(options_.body);
  bodySize_ = body.bytes.size();
  if (body.present && !options_.headers.contains(QStringLiteral("Content-Type"))) {
    options_.headers.set(QStringLiteral("Content-Type"), body.contentType);
  }

  QNetworkRequest request(url);
  for (const auto& [name, value] : options_.headers.entries()) {
    // A line break would let a value start a header (or a request) of its own.
    if (holdsLineBreakOrNul(name) || holdsLineBreakOrNul(value)) {
      return fail(
          Kind::unknown,
          QStringLiteral("The header \"%1\" holds a line break or NUL").arg(name.trimmed()));
    }
    request.setRawHeader(name.toUtf8(), value.toUtf8());
  }
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       options_.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                                : QNetworkRequest::ManualRedirectPolicy);
  // Headers are exactly what the stages set: no cookie jar adds or keeps anything.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

  const QByteArray verb = options_.method.toUpper().toLatin1();
  if (verb == "HEAD") {
    reply_ = manager_->head(request);
  } else if (verb == "GET" && !body.present) {
    reply_ = manager_->get(request);
  } else if (verb == "POST") {
    reply_ = manager_->post(request, body.bytes);
  } else if (verb == "PUT") {
    reply_ = manager_->put(request, body.bytes);
  } else {
    reply_ = manager_->sendCustomRequest(request, verb, body.bytes);
  }
  connectReply();
  if (options_.cancelToken) {
    cancelSubscription_ = options_.cancelToken->onCancel(
        this, [this] { fail(std::make_exception_ptr(HttpError::cancelled(options_))); });
  }
  startPhaseTimer(options_.connectTimeout);
}

void HttpTransfer::connectReply() {
  connect(reply_, &QNetworkReply::requestSent, this, [this] {
    if (phase_ != Phase::connecting) return;
    if (uploadDone_ || bodySize_ == 0) {
      enterReceiving();
    } else {
      enterSending();
    }
  });
  connect(reply_, &QNetworkReply::uploadProgress, this, &HttpTransfer::onUploadProgress);
  connect(reply_, &QNetworkReply::metaDataChanged, this, &HttpTransfer::onMetaDataChanged);
  connect(reply_, &QNetworkReply::readyRead, this, &HttpTransfer::onReadyRead);
  connect(reply_, &QNetworkReply::redirected, this, [this] { ++redirects_; });
  connect(reply_, &QNetworkReply::finished, this, &HttpTransfer::onFinished);
  connect(reply_, &QObject::destroyed, this, &HttpTransfer::onReplyDestroyed);
}

void HttpTransfer::enterSending() {
  if (uploadDone_) return enterReceiving();
  phase_ = Phase::sending;
  startPhaseTimer(options_.sendTimeout);
}

void HttpTransfer::enterReceiving() {
  phase_ = Phase::receiving;
  startPhaseTimer(options_.receiveTimeout);
}

void HttpTransfer::startPhaseTimer(std::optional<std::chrono::milliseconds> limit) {
  phaseTimer_.stop();
  if (milliseconds(limit) > 0) phaseTimer_.start(*limit);
}

void HttpTransfer::onPhaseTimeout() {
  switch (phase_) {
    case Phase::connecting:
      return fail(Kind::connectionTimeout, QStringLiteral("Connecting timed out after %1 ms")
                                               .arg(milliseconds(options_.connectTimeout)));
    case Phase::sending:
      return fail(Kind::sendTimeout, QStringLiteral("Sending the request timed out after %1 ms")
                                         .arg(milliseconds(options_.sendTimeout)));
    case Phase::receiving:
      return fail(Kind::receiveTimeout,
                  QStringLiteral("Receiving the response timed out after %1 ms")
                      .arg(milliseconds(options_.receiveTimeout)));
    case Phase::idle:
    case Phase::settled:
      return;
  }
}

void HttpTransfer::onUploadProgress(qint64 sent, qint64 total) {
  if (total > 0 && sent >= total) uploadDone_ = true;
  if (phase_ == Phase::connecting && sent > 0) {
    enterSending();
  } else if (phase_ == Phase::sending && uploadDone_) {
    enterReceiving();
  }
}

void HttpTransfer::onMetaDataChanged() {
  if (phase_ == Phase::settled || headSeen_) return;
  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) return;
  // A redirect that Qt follows is not the reply; its body is never handed over.
  if (options_.followRedirects && isFollowedRedirect(status.toInt()) &&
      reply_->hasRawHeader("Location")) {
    return;
  }
  headSeen_ = true;
  headTimer_.stop();
  if (phase_ != Phase::receiving) enterReceiving();
  if (headCheck_) {
    try {
      headCheck_(status.toInt(), replyHeaders());
    } catch (...) {
      return fail(std::current_exception());
    }
  }

  const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
  declaredLength_ = length.isValid() ? length.toLongLong() : 0;
  const int code = status.toInt();
  streaming_ = sink_ != nullptr && code >= 200 && code <= 299;
  // A download's other replies (an error page) are cut at their own limit, whatever they declare.
  const bool cutAtOtherLimit = sink_ != nullptr && !streaming_ && otherBodyLimit_ >= 0;
  if (maxBodyBytes_ >= 0 && declaredLength_ > maxBodyBytes_ && !cutAtOtherLimit) {
    return fail(std::make_exception_ptr(ResponseTooLargeError(options_, maxBodyBytes_, true)));
  }
  if (streaming_) {
    reply_->setReadBufferSize(kStreamReadBuffer);
    connect(sink_, &QIODevice::bytesWritten, this, &HttpTransfer::onReadyRead);
  } else if (maxBodyBytes_ >= 0) {
    // Qt holds no more than this between two reads, so a body that never ends is refused within
    // one buffer of its limit even while the event loop is busy elsewhere.
    reply_->setReadBufferSize(kStreamReadBuffer);
  }
  // The body grows to its declared length in one allocation instead of by repeated copies; a
  // length that is not believable reserves nothing.
  if (!streaming_ && declaredLength_ > 0 && declaredLength_ <= kLargestReservedBody) {
    body_.reserve(declaredLength_);
  }
  if (idleTimeout_.count() > 0) idleTimer_.start(idleTimeout_);
}

void HttpTransfer::onReadyRead() { takeAvailable(false); }

void HttpTransfer::takeAvailable(bool toTheEnd) {
  if (phase_ == Phase::settled || !reply_) return;
  if (!headSeen_) onMetaDataChanged();
  if (phase_ == Phase::settled || !headSeen_) return;
  const qint64 available = reply_->bytesAvailable();
  if (available <= 0) return;
  // Cut before the body's limit is asked: a reply that is not the body asked for (an error
  // page) ends at its own limit, however much of it one read brings.
  const bool cut = sink_ != nullptr && !streaming_ && otherBodyLimit_ >= 0 &&
                   received_ + available > otherBodyLimit_;
  if (cut) {
    // The rest of a reply that is not the body asked for is not read.
    received_ += appendChunk(otherBodyLimit_ - received_);
    response_ = buildResponse();
    return settle();
  }
  if (maxBodyBytes_ >= 0 && received_ + available > maxBodyBytes_) {
    return fail(std::make_exception_ptr(ResponseTooLargeError(options_, maxBodyBytes_, false)));
  }
  const qint64 taken = streaming_ ? streamChunk(toTheEnd) : appendChunk(available);
  if (phase_ == Phase::settled || taken <= 0) return;
  received_ += taken;
  if (idleTimeout_.count() > 0) idleTimer_.start(idleTimeout_);
  if (progress_) progress_(received_, declaredLength_);
}

qint64 HttpTransfer::streamChunk(bool toTheEnd) {
  qint64 taken = 0;
  while (reply_->bytesAvailable() > 0 && (toTheEnd || sink_->bytesToWrite() < kSinkBacklog)) {
    const QByteArray chunk = reply_->read(kStreamChunk);
    if (sink_->write(chunk) != chunk.size()) {
      fail(Kind::unknown,
           QStringLiteral("Writing the response failed: %1").arg(sink_->errorString()));
      return 0;
    }
    taken += chunk.size();
  }
  return taken;
}

// Reads straight into the body (reserved to the declared length), rather than into a chunk of
// its own that is then copied again.
qint64 HttpTransfer::appendChunk(qint64 available) {
  const qsizetype start = body_.size();
  body_.resize(start + available);
  const qint64 read = reply_->read(body_.data() + start, available);
  body_.truncate(start + std::max<qint64>(read, 0));
  return read;
}

void HttpTransfer::onFinished() {
  if (phase_ == Phase::settled) return;
  takeAvailable(true);
  if (phase_ == Phase::settled) return;

  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QNetworkReply::NetworkError error = reply_->error();
  if (!status.isValid() || (error != QNetworkReply::NoError && !isStatusError(error))) {
    return fail(kindOf(error), reply_->errorString());
  }
  response_ = buildResponse();
  settle();
}

void HttpTransfer::onReplyDestroyed() {
  if (phase_ == Phase::settled) return;
  fail(Kind::cancel, QStringLiteral("The HTTP client was closed"));
}

HttpResponse HttpTransfer::buildResponse() {
  HttpResponse response;
  response.statusCode = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  response.statusMessage = reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
  response.headers = replyHeaders();
  if (!parsesOnWorker(body_, options_.responseType)) {
    response.data = decodeData(body_, options_.responseType);
  }
  response.body = std::move(body_);
  response.requestOptions = std::move(options_);
  response.redirected = redirects_ > 0;
  response.url = reply_->url();
  return response;
}

HttpHeaders HttpTransfer::replyHeaders() const {
  HttpHeaders headers;
  for (const auto& [name, value] : reply_->rawHeaderPairs()) {
    headers.add(QString::fromUtf8(name), QString::fromUtf8(value));
  }
  return headers;
}

void HttpTransfer::fail(Kind kind, const QString& message) {
  fail(std::make_exception_ptr(HttpError(kind, options_, message)));
}

void HttpTransfer::fail(std::exception_ptr error) {
  if (phase_ == Phase::settled) return;
  error_ = std::move(error);
  settle();
}

void HttpTransfer::settle() {
  phase_ = Phase::settled;
  phaseTimer_.stop();
  idleTimer_.stop();
  headTimer_.stop();
  cancelSubscription_ = {};
  releaseReply();
  if (!waiter_) return;
  // Resume on a later turn of the event loop, never inside Qt's reply signals (or inside the
  // destruction of the manager that owns the reply).
  QTimer::singleShot(0, [waiter = std::exchange(waiter_, {})] { waiter.resume(); });
}

void HttpTransfer::releaseReply() {
  if (!reply_) return;
  QNetworkReply* reply = reply_;
  reply_ = nullptr;
  disconnect(reply, nullptr, this, nullptr);
  if (reply->isRunning()) reply->abort();
  reply->deleteLater();
}

}  // namespace vorn::platform
