#include "app/services/encryption/encryption_service.h"

#include <exception>

#include "app/crypto/key_mismatch_exception.h"
#include "app/crypto/native_crypto.h"
#include "app/services/api/api_reply_limits.h"
#include "app/services/api/api_request_values.h"
#include "app/utils/token_fingerprint.h"
#include "platform/async/alive_token.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using platform::AliveToken;
using platform::Error;
using platform::HttpResponse;
using platform::RequestOptions;
using std::chrono::milliseconds;

const QString kChallengePath = QStringLiteral("/api/captcha/rotate/init");
const QString kExchangePath = QStringLiteral("/api/sync/preferences");
constexpr milliseconds kChallengeTimeout{5000};
constexpr milliseconds kExchangeTimeout{10000};
constexpr int kCodeKeyMismatch = 4006;
constexpr int kCodeChallengeRequired = 4007;
// The range of dates: 100,000,000 days either side of 1970, in milliseconds.
constexpr qint64 kMaxExpiryMs = 8'640'000'000'000'000;
constexpr const char* kRenew = "renew";
constexpr const char* kStaleKeyFingerprint = "staleKeyFingerprint";

void requireEncryptionAlive(const AliveToken& alive) {
  platform::requireAlive(alive, "the window's encryption service is gone");
}

bool belowServerError(int status) { return status < 500; }

// A member that is present and not null.
const Json* presentMember(const Json& body, const char* name) {
  if (!body.is_object()) return nullptr;
  const auto member = body.find(name);
  return member == body.end() || member->is_null() ? nullptr : &*member;
}

QString replyMessage(const Json& body) {
  const Json* message = presentMember(body, "msg");
  if (message == nullptr) return {};
  if (message->is_string()) return QString::fromStdString(message->get<std::string>());
  return QString::fromStdString(message->dump());
}

RequestOptions exchangeRequest() {
  RequestOptions options;
  options.validateStatus = belowServerError;
  options.sendTimeout = kExchangeTimeout;
  options.receiveTimeout = kExchangeTimeout;
  options.maxBodyBytes = api_reply_limits::kKeyExchangeBytes;
  return options;
}

Json exchangeBody(const ExchangePayload& payload) {
  Json body = Json::object();
  body["data"] = payload.d.toStdString();
  return body;
}

QString requireText(const Json& answer, const char* name) {
  const Json* value = presentMember(answer, name);
  if (value == nullptr || !value->is_string()) {
    throw platform::FormatError(QStringLiteral("主窗口加密会话无效"));
  }
  return QString::fromStdString(value->get<std::string>());
}

qint64 requireExpiry(const Json& answer) {
  const Json* value = presentMember(answer, "expiresAt");
  if (value == nullptr || !value->is_number_integer() ||
      (value->is_number_unsigned() &&
       value->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxExpiryMs))) {
    throw platform::FormatError(QStringLiteral("主窗口加密会话无效"));
  }
  const qint64 expiresAt = value->get<qint64>();
  if (expiresAt > kMaxExpiryMs || expiresAt < -kMaxExpiryMs) {
    throw platform::FormatError(QStringLiteral("主窗口加密会话无效"));
  }
  return expiresAt;
}

}  // namespace

Json EncryptionService::renewalArguments(const QString& staleKeyFingerprint) {
  Json arguments = Json::object();
  arguments[kRenew] = true;
  arguments[kStaleKeyFingerprint] = staleKeyFingerprint.toStdString();
  return arguments;
}

QString EncryptionService::keyFingerprint(const QString& aesKey) {
  return tokenFingerprint(aesKey);
}

EncryptionService::EncryptionService(NativeCrypto& crypto, Dependencies dependencies)
    : crypto_(crypto), dependencies_(std::move(dependencies)) {
  if (!dependencies_.delay) dependencies_.delay = platform::delay;
}

EncryptionService::~EncryptionService() = default;

QCoro::Task<void> EncryptionService::ensureValidKeys() {
  if (!playerWindowMode_ && crypto_.hasValidSession()) co_return;
  co_await acquire();
}

QCoro::Task<Json> EncryptionService::currentSessionForPlayer(Json arguments) {
  const AliveToken alive = lifetime_.token();
  if (!playerWindowMode_ && namesCurrentSession(arguments)) {
    clearKeys();
    co_await acquire();
  } else {
    co_await ensureValidKeys();
  }
  requireEncryptionAlive(alive);
  const SessionKeySnapshot snapshot = crypto_.getSessionKeySnapshot();
  const qint64 expiresAt = crypto_.getSessionExpiresAt();
  co_return Json{{"aesKey", snapshot.aesKey.toStdString()},
                 {"hmacKey", snapshot.hmacKey.toStdString()},
                 {"expiresAt", expiresAt}};
}

bool EncryptionService::namesCurrentSession(const Json& arguments) const {
  if (!arguments.is_object() || arguments.value(kRenew, Json()) != true) return false;
  const auto stale = arguments.find(kStaleKeyFingerprint);
  if (stale == arguments.end() || !stale->is_string() || !crypto_.hasValidSession()) {
    return false;  // an invalid session is renewed by ensureValidKeys anyway
  }
  const QString current = keyFingerprint(crypto_.getSessionKeySnapshot().aesKey);
  return current.toStdString() == stale->get_ref<const std::string&>();
}

void EncryptionService::clearKeys() { crypto_.clearSession(); }

QCoro::Task<void> EncryptionService::performKeyExchange() {
  return playerWindowMode_ ? renewPlayerSession() : acquire();
}

QCoro::Task<void> EncryptionService::acquire() {
  return acquisition_.run([this] {
    return playerWindowMode_ ? loadPlayerSession(Json()) : doKeyExchange();
  });
}

QCoro::Task<void> EncryptionService::renewPlayerSession() {
  const AliveToken alive = lifetime_.token();
  const QString stale = copiedKeyFingerprint_;
  // A copy under way may bring keys other than the stale ones; wait for it.
  while (acquisition_.isRunning()) {
    co_await acquire();
    requireEncryptionAlive(alive);
    if (copiedKeyFingerprint_ != stale) co_return;
  }
  const auto renew = [this, stale] { return loadPlayerSession(renewalArguments(stale)); };
  co_await acquisition_.run(renew);
}

QCoro::Task<std::optional<QString>> EncryptionService::fetchChallenge(QString deviceId) {
  RequestOptions options;
  options.headers.set(QString::fromUtf8("X-Device-Id"), deviceId);
  options.validateStatus = belowServerError;
  options.sendTimeout = kChallengeTimeout;
  options.receiveTimeout = kChallengeTimeout;
  // The challenge comes with its captcha pictures: an ordinary JSON reply.
  options.maxBodyBytes = api_reply_limits::kJsonBytes;
  HttpResponse reply;
  try {
    reply = co_await dependencies_.client->get(kChallengePath, std::move(options));
  } catch (...) {
    co_return std::nullopt;  // the exchange goes on without a challenge
  }
  if (reply.statusCode != 200 || request_values::replyCode(reply.data) != 0) co_return std::nullopt;
  const Json* data = presentMember(reply.data, "data");
  if (data == nullptr) co_return std::nullopt;
  const Json* id = presentMember(*data, "id");
  if (id == nullptr || !id->is_string()) co_return std::nullopt;
  co_return QString::fromStdString(id->get<std::string>());
}

QCoro::Task<void> EncryptionService::doKeyExchange() {
  const AliveToken alive = lifetime_.token();
  if (dependencies_.client == nullptr || !dependencies_.deviceId) {
    throw platform::StateError("the key exchange has no API client or device id");
  }
  const QString deviceId = co_await dependencies_.deviceId();
  requireEncryptionAlive(alive);
  const std::optional<QString> challenge = co_await fetchChallenge(deviceId);
  requireEncryptionAlive(alive);
  ExchangePayload payload = crypto_.buildExchangePayload(challenge.value_or(QString()), deviceId);

  bool challengeRefreshed = false;
  std::optional<HttpResponse> accepted;
  for (int attempt = 0; !accepted;) {
    std::exception_ptr failure;
    std::optional<HttpResponse> reply;
    // Arguments are named: GCC 12 may destroy a converted temporary of a
    // co_await expression twice.
    platform::RequestBody body = exchangeBody(payload);
    RequestOptions options = exchangeRequest();
    try {
      reply =
          co_await dependencies_.client->post(kExchangePath, std::move(body), std::move(options));
    } catch (...) {
      failure = std::current_exception();
    }
    requireEncryptionAlive(alive);
    if (reply) {
      const std::optional<qint64> code = request_values::replyCode(reply->data);
      if (code == kCodeKeyMismatch) throw KeyMismatchException(QString::fromUtf8("E006"));
      if (code == kCodeChallengeRequired && !challengeRefreshed) {
        challengeRefreshed = true;
        const std::optional<QString> fresh = co_await fetchChallenge(deviceId);
        requireEncryptionAlive(alive);
        if (fresh && !fresh->isEmpty()) {
          // A refresh does not use up the attempt.
          payload = crypto_.buildExchangePayload(*fresh, deviceId);
          continue;
        }
        failure = std::make_exception_ptr(Error(QString::fromUtf8("E007")));
      } else if (code == kCodeChallengeRequired) {
        failure = std::make_exception_ptr(Error(QString::fromUtf8("E008")));
      } else if (reply->statusCode == 200) {
        accepted = std::move(reply);
        break;
      } else {
        failure =
            std::make_exception_ptr(Error(QString::fromUtf8("E009: %1").arg(reply->statusCode)));
      }
    }
    if (attempt == kExchangeAttempts - 1) std::rethrow_exception(failure);
    co_await dependencies_.delay(milliseconds(500 * (attempt + 1)));
    requireEncryptionAlive(alive);
    ++attempt;
  }

  const Json& body = accepted->data;
  const Json* data = presentMember(body, "data");
  if (request_values::replyCode(body) != 0 || data == nullptr) {
    throw Error(QString::fromUtf8("E010: ") + replyMessage(body));
  }
  if (!data->is_string() ||
      !crypto_.storeExchangeResult(QString::fromStdString(data->get<std::string>()), payload.t)) {
    throw Error(QString::fromUtf8("E011"));
  }
}

QCoro::Task<void> EncryptionService::loadPlayerSession(Json arguments) {
  const AliveToken alive = lifetime_.token();
  if (!dependencies_.mainSession) {
    throw platform::StateError(QString::fromUtf8("主窗口不可用，无法获取加密会话"));
  }
  const Json answer = co_await dependencies_.mainSession(std::move(arguments));
  requireEncryptionAlive(alive);
  if (!answer.is_object()) throw platform::FormatError(QString::fromUtf8("主窗口加密会话无效"));
  const SessionKeySnapshot snapshot{requireText(answer, "aesKey"), requireText(answer, "hmacKey")};
  crypto_.useSessionKeySnapshot(snapshot, requireExpiry(answer));
  copiedKeyFingerprint_ = keyFingerprint(snapshot.aesKey);
}

}  // namespace vorn
