#include "app/services/api/encryption_interceptor.h"

#include <QDateTime>
#include <QDebug>
#include <QUrl>
#include <QUrlQuery>
#include <exception>
#include <utility>

#include "app/crypto/key_mismatch_exception.h"
#include "app/crypto/native_crypto.h"
#include "app/services/api/api_request_values.h"
#include "app/services/session/auth_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/encryption/encryption_service.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"
#include "platform/http/http_client.h"

namespace vorn {

using Json = vorn::Json;
using platform::ErrorOutcome;
using platform::HttpError;
using platform::HttpResponse;
using platform::RequestOptions;
using platform::RequestOutcome;
using platform::ResponseOutcome;
namespace values = request_values;

namespace {

const QStringList& excludedPaths() {
  static const QStringList paths = {
      QStringLiteral("/api/sync/preferences"), QStringLiteral("/api/captcha/rotate/init"),
      QStringLiteral("/api/health"),           QStringLiteral("/api/app/meta"),
      QStringLiteral("/api/tv/meta"),          QStringLiteral("/api/pc/meta"),
      QStringLiteral("/api/danmaku"),          QStringLiteral("/api/sync/push"),
      QStringLiteral("/api/version")};
  return paths;
}

void requireSealingAlive(const ApiClientContext& context) {
  platform::requireAlive(context.alive, "the window's API client is gone");
}

HttpError genericError(const RequestOptions& request, const QString& message,
                       std::optional<HttpResponse> response = std::nullopt) {
  return HttpError(HttpError::Kind::unknown, request, message, std::move(response));
}

// The outer body as a JSON object, when it is one: the reply's data, or (for
// a response type other than JSON) its bytes parsed into `parsed`.
const Json* bodyObject(const HttpResponse& response, Json& parsed) {
  if (response.data.is_object()) return &response.data;
  if (response.requestOptions.responseType == platform::ResponseType::json) return nullptr;
  std::optional<Json> decoded = tryParseJson(byteView(response.body));
  if (!decoded) return nullptr;
  parsed = std::move(*decoded);
  return parsed.is_object() ? &parsed : nullptr;
}

// Bodies smaller than these are sealed or opened on the calling thread, larger
// ones on a worker; either way the caller resumes from the event loop. Measured
// in a release build (bench/sealed_transport): sealing 64 KiB takes about
// 0.2 ms and opening 32 KiB of JSON about 0.35 ms (the parse is most of it),
// while the hop to a worker and back alone takes 0.05 to 0.2 ms; the worker
// keeps anything larger off the event loop, which must not stall for ~1 ms.
constexpr qsizetype kSealHereBelow = 64 * 1024;
constexpr qsizetype kOpenHereBelow = 32 * 1024;

template <class Work>
auto runHereBelow(qsizetype limit, qsizetype size, Work work) {
  return platform::runHereOrOnWorker(size >= limit, std::move(work));
}

bool holdsBundle(const HttpResponse& response) {
  Json parsed;
  const Json* body = bodyObject(response, parsed);
  return body != nullptr && body->contains("bundle");
}

bool isSealedReply(const HttpResponse& response) {
  return response.requestOptions.path == values::kSealedPath && holdsBundle(response);
}

bool isReadMethod(const QString& method) {
  const QString upper = method.toUpper();
  return upper == QStringLiteral("GET") || upper == QStringLiteral("HEAD");
}

}  // namespace

EncryptionInterceptor::EncryptionInterceptor(ApiClientContext context)
    : shared_(std::make_shared<Shared>()) {
  shared_->context = std::move(context);
}

// ---- paths ----

bool EncryptionInterceptor::isExcludedPath(const QString& path) {
  if (path.startsWith(QStringLiteral("/ws/"))) return true;
  for (const QString& excluded : excludedPaths()) {
    if (path == excluded) return true;
    if (path.startsWith(excluded) && path.size() > excluded.size()) {
      const QChar next = path.at(excluded.size());
      if (next == QChar('/') || next == QChar('?')) return true;
    }
  }
  return false;
}

void EncryptionInterceptor::resolveAbsoluteUrl(RequestOptions& options) {
  if (!RequestOptions::isAbsoluteUrl(options.path)) return;
  const QUrl url(options.path);
  if (!url.isValid() || url.host().isEmpty()) return;
  platform::QueryParameters merged;
  if (url.hasQuery()) {
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
      merged.emplace_back(name, value);
    }
  }
  const std::size_t fromUrl = merged.size();
  std::vector<bool> replaced(fromUrl, false);
  for (const auto& [name, value] : options.query) {
    bool placed = false;
    for (std::size_t index = 0; index < fromUrl; ++index) {
      if (!replaced[index] && merged[index].first == name) {
        merged[index].second = value;
        replaced[index] = true;
        placed = true;
        break;
      }
    }
    if (!placed) merged.emplace_back(name, value);
  }
  options.path = url.path(QUrl::FullyDecoded);
  options.query = std::move(merged);
}

bool EncryptionInterceptor::isKeyMismatch(const HttpResponse& response) {
  Json parsed;
  const Json* body = bodyObject(response, parsed);
  if (body == nullptr || body->contains("bundle")) return false;
  const std::optional<qint64> code = values::replyCode(*body);
  return (response.statusCode == 401 && code == 4002) ||
         (response.statusCode == 400 && code == 4003);
}

// ---- sealing ----

QCoro::Task<RequestOutcome> EncryptionInterceptor::onRequest(RequestOptions options) {
  resolveAbsoluteUrl(options);
  if (isExcludedPath(options.path)) co_return RequestOutcome::next(std::move(options));

  std::optional<RequestOptions> sealed;
  std::exception_ptr failure;
  try {
    sealed = co_await seal(shared_, options);
  } catch (...) {
    failure = std::current_exception();
  }
  if (sealed) co_return RequestOutcome::next(std::move(*sealed));
  try {
    std::rethrow_exception(failure);
  } catch (const KeyMismatchException&) {
    co_return RequestOutcome::reject(genericError(options, QStringLiteral("KEY_MISMATCH")));
  } catch (...) {
  }
  qDebug().noquote() << QStringLiteral("[EncryptionInterceptor] E012: ") + failureTypeName(failure);
  co_return RequestOutcome::reject(
      genericError(options, QStringLiteral("E012: ") + platform::errorText(failure)));
}

QCoro::Task<RequestOptions> EncryptionInterceptor::seal(std::shared_ptr<Shared> shared,
                                                        RequestOptions options) {
  const ApiClientContext context = shared->context;
  requireSealingAlive(context);
  co_await context.encryption->ensureValidKeys();
  requireSealingAlive(context);
  const QString deviceId = co_await context.auth->getDeviceId();
  requireSealingAlive(context);

  RequestEnvelope envelope = RequestEnvelope::fromRequest(options);
  const EncryptedPayload payload = co_await encryptEnvelope(context, std::move(envelope));
  requireSealingAlive(context);

  Json& extra = options.extra;
  if (!extra.is_object()) extra = Json::object();
  const qint64 carriedCount = values::integer(options, values::kEncRetryCount, 0);
  extra[values::kOriginalMethod] = options.method.toStdString();
  extra[values::kOriginalPath] = options.path.toStdString();
  extra[values::kOriginalQuery] = values::queryToValue(options.query);
  extra[values::kOriginalData] = values::bodyToValue(options.body);
  extra[values::kOriginalHeaders] = values::headersToValue(options.headers);
  extra[values::kEncRetryCount] = carriedCount;
  extra[values::kSessionAesKey] = payload.keys.aesKey.toStdString();
  extra[values::kSessionHmacKey] = payload.keys.hmacKey.toStdString();

  options.method = QStringLiteral("POST");
  options.path = values::kSealedPath;
  options.query.clear();
  options.body = Json{{"bundle", payload.c.toStdString()}};
  options.headers.remove(QStringLiteral("X-Device-Id"));
  for (const QString& name : RequestEnvelope::sealedHeaderNames()) options.headers.remove(name);
  options.headers.set(QStringLiteral("X-Req-Id"), deviceId);
  options.headers.set(QStringLiteral("X-Req-Ts"), payload.t);
  options.headers.set(QStringLiteral("X-Req-Trace"), payload.n);
  options.headers.set(QStringLiteral("X-Req-Token"), payload.s);
  options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  co_return options;
}

QCoro::Task<EncryptedPayload> EncryptionInterceptor::encryptEnvelope(ApiClientContext context,
                                                                     RequestEnvelope envelope) {
  requireSealingAlive(context);
  if (!context.encryption->nativeCrypto().hasValidSession()) {
    co_await context.encryption->performKeyExchange();
    requireSealingAlive(context);
  }
  const SessionKeySnapshot keys = context.encryption->nativeCrypto().getSessionKeySnapshot();
  const QByteArray plaintext = QByteArray::fromStdString(envelope.toJson().dump());
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  const auto work = [keys, plaintext, now] { return SealedMessage::seal(keys, plaintext, now); };
  co_return co_await runHereBelow(kSealHereBelow, plaintext.size(), work);
}

// ---- opening ----

QCoro::Task<void> EncryptionInterceptor::openInPlace(ApiClientContext context,
                                                     HttpResponse& response) {
  Json parsed;
  const Json* body = bodyObject(response, parsed);
  const auto bundle = body != nullptr ? body->find("bundle") : Json::const_iterator();
  if (body == nullptr || bundle == body->end() || !bundle->is_string()) {
    throw platform::FormatError("the sealed reply's bundle is not a text");
  }
  const std::optional<QString> aesKey =
      values::text(response.requestOptions, values::kSessionAesKey);
  const std::optional<QString> hmacKey =
      values::text(response.requestOptions, values::kSessionHmacKey);
  if (!aesKey || !hmacKey) throw platform::Error("Missing encryption session snapshot");
  // The bundle is read where it lies, in `response` or `parsed`: both belong
  // to this frame, which outlives the work.
  const std::string& bundleText = bundle->get_ref<const std::string&>();
  const QByteArrayView text(bundleText.data(), static_cast<qsizetype>(bundleText.size()));
  const platform::ResponseType type = response.requestOptions.responseType;
  const QString key = *aesKey;
  const auto work = [text, key, type] { return SealedMessage::openReply(text, key, type); };
  // Base64 takes four characters for three bytes.
  OpenedReply opened = co_await runHereBelow(kOpenHereBelow, text.size() / 4 * 3, work);
  requireSealingAlive(context);
  response.data = std::move(opened.data);
  response.body = std::move(opened.plaintext);
}

QCoro::Task<ResponseOutcome> EncryptionInterceptor::onResponse(HttpResponse response) {
  if (response.requestOptions.path != values::kSealedPath) {
    co_return ResponseOutcome::next(std::move(response));
  }
  const std::shared_ptr<Shared> shared = shared_;
  const bool mismatch = isKeyMismatch(response);
  // A failed opening leaves the reply as it was received.
  std::exception_ptr openFailure;
  if (holdsBundle(response)) {
    try {
      co_await openInPlace(shared->context, response);
    } catch (...) {
      openFailure = std::current_exception();
    }
  }

  if (openFailure) {
    std::optional<HttpResponse> recovered =
        co_await recoverAndRetry(shared, response.requestOptions, true);
    if (recovered) co_return ResponseOutcome::resolve(std::move(*recovered));
    co_return ResponseOutcome::reject(
        genericError(response.requestOptions,
                     QStringLiteral("E013: ") + platform::errorText(openFailure), response));
  }
  if (mismatch) {
    std::optional<HttpResponse> recovered =
        co_await recoverAndRetry(shared, response.requestOptions, false);
    if (recovered) co_return ResponseOutcome::resolve(std::move(*recovered));
  }
  co_return ResponseOutcome::next(std::move(response));
}

QCoro::Task<ErrorOutcome> EncryptionInterceptor::onError(HttpError error) {
  if (!error.response()) co_return ErrorOutcome::next(std::move(error));
  const std::shared_ptr<Shared> shared = shared_;
  const bool mismatch = isKeyMismatch(*error.response());
  bool openFailed = false;
  if (isSealedReply(*error.response())) {
    std::exception_ptr failure;
    try {
      co_await openInPlace(shared->context, *error.response());
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      qDebug().noquote() << QStringLiteral("[EncryptionInterceptor] E014: ") +
                                failureTypeName(failure);
      openFailed = true;
    }
  }

  Json parsed;
  if (bodyObject(*error.response(), parsed) != nullptr && (openFailed || mismatch)) {
    std::optional<HttpResponse> recovered =
        co_await recoverAndRetry(shared, error.requestOptions(), openFailed);
    if (recovered) co_return ErrorOutcome::resolve(std::move(*recovered));
  }
  co_return ErrorOutcome::next(std::move(error));
}

// ---- recovery ----

QCoro::Task<std::optional<HttpResponse>> EncryptionInterceptor::recoverAndRetry(
    std::shared_ptr<Shared> shared, RequestOptions failed, bool forced) {
  if (forced && !isReadMethod(values::originalMethod(failed))) co_return std::nullopt;
  const qint64 count = values::integer(failed, values::kEncRetryCount, 0);
  if (count >= 1 || !values::holdsOriginal(failed)) co_return std::nullopt;
  failed.extra[values::kEncRetryCount] = count + 1;

  std::optional<HttpResponse> reply;
  try {
    co_await renewKeysIfNeeded(shared, failed);
    const ApiClientContext& context = shared->context;
    requireSealingAlive(context);
    RequestOptions resend = values::unsealed(failed);
    // The request stage signs the new request with the stored token.
    resend.headers.remove(QStringLiteral("Authorization"));
    for (const char* key : values::kSealingKeys) resend.extra.erase(key);
    resend.extra.erase(values::kSessionAesKey);
    resend.extra.erase(values::kSessionHmacKey);
    reply = co_await context.client->fetch(std::move(resend));
  } catch (...) {
    reply.reset();
  }
  co_return reply;
}

QCoro::Task<void> EncryptionInterceptor::renewKeysIfNeeded(std::shared_ptr<Shared> shared,
                                                           RequestOptions failed) {
  const ApiClientContext context = shared->context;
  requireSealingAlive(context);
  NativeCrypto& crypto = context.encryption->nativeCrypto();
  if (crypto.hasValidSession()) {
    const SessionKeySnapshot current = crypto.getSessionKeySnapshot();
    const SessionKeySnapshot sealedWith{
        values::text(failed, values::kSessionAesKey).value_or(QString()),
        values::text(failed, values::kSessionHmacKey).value_or(QString())};
    // Renewed since this request was sealed: nothing to do.
    if (current != sealedWith) co_return;
  }
  std::function<QCoro::Task<void>()> renew = [context] { return renewKeys(context); };
  co_await shared->renewal.run(std::move(renew));
}

QCoro::Task<void> EncryptionInterceptor::renewKeys(ApiClientContext context) {
  requireSealingAlive(context);
  context.encryption->clearKeys();
  co_await context.encryption->performKeyExchange();
}

}  // namespace vorn
