#include "app/services/api/api_core_interceptor.h"

#include <QDateTime>
#include <exception>
#include <utility>

#include "app/config/api_config.h"
#include "app/services/api/api_request_values.h"
#include "app/services/api/unauthorized_notifier.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/utils/ignore_failure.h"
#include "app/utils/token_fingerprint.h"
#include "platform/async/fire_and_forget.h"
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

const QString kNotInitialized = QStringLiteral("网络服务尚未初始化");
const QString kSessionChanged = QStringLiteral("Authentication session changed");
const QString kSessionUnavailable = QStringLiteral("Authentication session unavailable");
const QString kRefreshPath = QStringLiteral("/api/auth/refresh");
constexpr std::chrono::milliseconds kRefreshTimeout{10000};

constexpr qint64 kCodeNotSignedIn = 4011;
constexpr qint64 kCodeNotSignedInOther = 4012;
constexpr qint64 kCodeExpired = 4013;
constexpr qint64 kCodeInvalid = 4014;
constexpr qint64 kCodeInvalidOther = 4015;
constexpr qint64 kCodeSignedOut = 4019;
constexpr qint64 kCodeSignedOutOther = 4020;

bool isRefreshRejection(std::optional<qint64> code) {
  return code == kCodeInvalid || code == kCodeInvalidOther || code == kCodeSignedOut ||
         code == kCodeSignedOutOther;
}

void requireClientAlive(const ApiClientContext& context) {
  platform::requireAlive(context.alive, "the window's API client is gone");
}

HttpError cancellation(const RequestOptions& request, const QString& message) {
  return HttpError(HttpError::Kind::cancel, request, message);
}

// ---- diagnostic lines ----

void diagnostic(const ApiClientContext& context, const QString& message, Json fields,
                bool warning = false) {
  if (!context.alive || context.log == nullptr) return;
  try {
    QCoro::Task<void> write = warning ? context.log->warning(message, std::move(fields))
                                      : context.log->info(message, std::move(fields));
    platform::fireAndForget(std::move(write), QStringLiteral("API diagnostic line"),
                            &ignoreFailure);
  } catch (...) {
    // The log never fails a request.
  }
}

std::string tokenFingerprintText(const std::optional<QString>& token) {
  return tokenFingerprint(token.value_or(QString())).toStdString();
}

// A small stable hash (FNV-1a, 32 bits) for the diagnostic fields.
qint64 textHash(const QString& text) {
  std::uint32_t hash = 2166136261u;
  for (const char byte : text.toUtf8()) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 16777619u;
  }
  return hash;
}

std::string diagnosticMethod(const RequestOptions& request) {
  const QString method = values::originalMethod(request);
  for (const char* known : {"GET", "POST", "PUT", "PATCH", "DELETE", "HEAD"}) {
    if (method == QLatin1String(known)) return known;
  }
  return "OTHER";
}

// Method, path hash and path length of the request as its caller made it.
Json requestFields(const RequestOptions& request) {
  const QString path = values::originalPath(request);
  return Json{{"method", diagnosticMethod(request)},
              {"pathHash", textHash(path)},
              {"pathLength", path.size()}};
}

Json withFields(Json base, const Json& more) {
  for (const auto& [key, value] : more.items()) base[key] = value;
  return base;
}

Json refreshIdField(const RequestOptions& request) {
  const std::optional<QString> id = values::text(request, values::kAuthRefreshId);
  return id ? Json(id->toStdString()) : Json(nullptr);
}

QString newRefreshId(const std::optional<QString>& requestToken) {
  const qint64 micros = QDateTime::currentMSecsSinceEpoch() * 1000;
  return QStringLiteral("%1-%2").arg(micros).arg(textHash(requestToken.value_or(QString())));
}

Json codeField(std::optional<qint64> code) { return code ? Json(*code) : Json(nullptr); }

std::optional<QString> textMember(const Json& object, const char* name) {
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(name);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

// The body of a 401 reply as an object, whatever response type the caller
// asked for: a text or bytes reply carries the service's code as well.
Json unauthorizedBody(const HttpResponse& reply) {
  if (reply.data.is_object()) return reply.data;
  if (reply.body.isEmpty()) return Json();
  std::optional<Json> parsed = tryParseJson(byteView(reply.body));
  return parsed && parsed->is_object() ? std::move(*parsed) : Json();
}

bool differs(const std::optional<QString>& stored, const std::optional<QString>& requestToken) {
  return stored && !stored->isEmpty() && *stored != requestToken.value_or(QString());
}

}  // namespace

ApiCoreInterceptor::ApiCoreInterceptor(ApiClientContext context) : context_(std::move(context)) {}

// ---- requests ----

QCoro::Task<RequestOutcome> ApiCoreInterceptor::onRequest(RequestOptions options) {
  const ApiClientContext context = context_;
  if (!context.alive || !context.config->isInitialized()) {
    co_return RequestOutcome::reject(HttpError(HttpError::Kind::unknown, options, kNotInitialized));
  }
  options.baseUrl = context.config->baseUrl();

  QString deviceId;
  try {
    deviceId = co_await context.auth->getDeviceId();
  } catch (...) {
    deviceId.clear();
  }
  requireClientAlive(context);
  options.headers.set(QStringLiteral("X-Device-Id"),
                      deviceId.isEmpty() ? QStringLiteral("unknown_device") : deviceId);

  const std::optional<AuthSession> owner = values::ownerOf(options);
  std::optional<QString> token;
  std::optional<QString> refusal;
  try {
    bool current = true;
    if (owner) current = co_await context.auth->verifySessionCurrent(*owner);
    requireClientAlive(context);
    if (current) token = co_await context.auth->getAccessToken(owner);
    requireClientAlive(context);
    if (current && owner) {
      // The token must still belong to the owner once it has been read.
      current = token && !token->isEmpty();
      if (current) current = co_await context.auth->verifySessionCurrent(*owner);
    }
    if (!current) refusal = kSessionChanged;
  } catch (...) {
    token.reset();
    // Without an owner the request goes on unsigned.
    if (owner) refusal = kSessionUnavailable;
  }
  requireClientAlive(context);
  if (refusal) co_return RequestOutcome::reject(cancellation(options, *refusal));

  if (token && !token->isEmpty()) {
    options.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
  }
  options.headers.set(QStringLiteral("X-App-Package"), context.appPackage);
  options.headers.set(QStringLiteral("X-App-Signature"), context.appSignature);
  options.headers.set(QStringLiteral("X-App-Version-Code"), context.versionCode);
  options.headers.set(QStringLiteral("X-App-Version-Name"), context.versionName);
  co_return RequestOutcome::next(std::move(options));
}

// ---- replies ----

QCoro::Task<ResponseOutcome> ApiCoreInterceptor::onResponse(HttpResponse response) {
  if (response.statusCode != 401) co_return ResponseOutcome::next(std::move(response));
  // Arguments are named: GCC 12 may destroy a temporary of a co_await expression twice.
  RequestOptions request = response.requestOptions;
  QString source = QStringLiteral("onResponse");
  const std::optional<HttpResponse> replaced =
      co_await handleUnauthorized(context_, response, std::move(request), std::move(source));
  if (replaced) co_return ResponseOutcome::resolve(*replaced);
  co_return ResponseOutcome::next(std::move(response));
}

QCoro::Task<ErrorOutcome> ApiCoreInterceptor::onError(HttpError error) {
  if (!error.response() || error.response()->statusCode != 401) {
    co_return ErrorOutcome::next(std::move(error));
  }
  HttpResponse reply = *error.response();
  RequestOptions request = error.requestOptions();
  QString source = QStringLiteral("onError");
  const std::optional<HttpResponse> replaced = co_await handleUnauthorized(
      context_, std::move(reply), std::move(request), std::move(source));
  if (replaced) co_return ErrorOutcome::resolve(*replaced);
  co_return ErrorOutcome::next(std::move(error));
}

QCoro::Task<std::optional<HttpResponse>> ApiCoreInterceptor::handleUnauthorized(
    ApiClientContext context, HttpResponse reply, RequestOptions request, QString source) {
  try {
    const Json body = unauthorizedBody(reply);
    const std::optional<qint64> code = values::replyCode(body);
    const bool refreshRequest = values::flag(request, values::kIsRefreshRequest);
    diagnostic(context, QStringLiteral("HTTP 401 入口"),
               withFields(Json{{"source", source.toStdString()}},
                          withFields(requestFields(request),
                                     Json{{"httpStatus", reply.statusCode},
                                          {"code", codeField(code)},
                                          {"refreshRequest", refreshRequest},
                                          {"loginProtection", false},
                                          {"suppressUnauthorized",
                                           values::flag(request, values::kSuppressUnauthorized)}})),
               true);
    if (refreshRequest) {
      diagnostic(context, QStringLiteral("HTTP 401 已跳过"),
                 Json{{"source", source.toStdString()}, {"reason", "refreshRequest"}});
      co_return std::nullopt;
    }
    if (!body.is_object()) co_return std::nullopt;

    if (code == kCodeExpired) {
      if (values::flag(request, values::kAuthRetry)) co_return std::nullopt;
      const std::optional<QString> requestToken = values::requestAccessToken(request);
      const QString refreshId = newRefreshId(requestToken);
      request.extra[values::kAuthRefreshId] = refreshId.toStdString();
      const RefreshOutcome outcome = co_await handleTokenRefresh(context, requestToken, refreshId);
      requireClientAlive(context);
      const char* result = !outcome.refreshed   ? "temporaryFailure"
                           : *outcome.refreshed ? "success"
                                                : "invalid";
      diagnostic(context, QStringLiteral("401 刷新结果"),
                 Json{{"source", source.toStdString()},
                      {"refreshId", refreshId.toStdString()},
                      {"result", result}});
      if (outcome.refreshed == true) {
        std::optional<HttpResponse> resent;
        std::exception_ptr failure;
        try {
          resent = co_await retryWithFreshToken(context, request);
        } catch (...) {
          failure = std::current_exception();
        }
        if (resent) {
          diagnostic(context, QStringLiteral("401 原请求重试成功"),
                     Json{{"source", source.toStdString()}});
          co_return resent;
        }
        diagnostic(context, QStringLiteral("401 原请求重试失败"),
                   Json{{"source", source.toStdString()},
                        {"exceptionType", failureTypeName(failure).toStdString()}},
                   true);
        co_return std::nullopt;
      }
      if (outcome.refreshed == false && outcome.cleared) {
        diagnostic(context, QStringLiteral("401 清理凭据"),
                   Json{{"source", source.toStdString()}, {"reason", "refreshInvalid"}}, true);
        notifyUnauthorized(context);
      }
      co_return std::nullopt;
    }

    if (code == kCodeNotSignedIn || code == kCodeNotSignedInOther) {
      diagnostic(context, QStringLiteral("401 未登录分支"),
                 Json{{"source", source.toStdString()}, {"suppressed", true}});
      co_return std::nullopt;
    }

    if (code == kCodeInvalid || code == kCodeInvalidOther || code == kCodeSignedOut ||
        code == kCodeSignedOutOther) {
      const bool forcedLogout = code == kCodeSignedOut || code == kCodeSignedOutOther;
      diagnostic(context, QStringLiteral("401 清理凭据"),
                 Json{{"source", source.toStdString()},
                      {"reason", forcedLogout ? "forcedLogout" : "invalidToken"},
                      {"code", *code}},
                 true);
      const bool cleared = co_await clearTokensIfRequestMatches(context, request);
      if (cleared) notifyUnauthorized(context);
    }
  } catch (...) {
    // A failing refresh, clearing or unauthorised action leaves the 401 reply as it was.
  }
  co_return std::nullopt;
}

// ---- token refresh ----

QCoro::Task<ApiCoreInterceptor::RefreshOutcome> ApiCoreInterceptor::handleTokenRefresh(
    ApiClientContext context, std::optional<QString> requestToken, QString refreshId) {
  diagnostic(context, QStringLiteral("刷新流程开始"),
             Json{{"refreshId", refreshId.toStdString()},
                  {"requestAccessFp", tokenFingerprintText(requestToken)}});
  std::function<QCoro::Task<RefreshOutcome>()> underLock = [context, requestToken, refreshId]() {
    return refreshUnderLock(context, requestToken, refreshId);
  };
  std::exception_ptr failure;
  try {
    requireClientAlive(context);
    co_return co_await context.auth->withTokenLock<RefreshOutcome>(std::move(underLock));
  } catch (...) {
    failure = std::current_exception();
  }
  diagnostic(context, QStringLiteral("刷新流程异常"),
             Json{{"refreshId", refreshId.toStdString()},
                  {"exceptionType", failureTypeName(failure).toStdString()}},
             true);
  co_return RefreshOutcome{};
}

QCoro::Task<ApiCoreInterceptor::RefreshOutcome> ApiCoreInterceptor::refreshUnderLock(
    ApiClientContext context, std::optional<QString> requestToken, QString refreshId) {
  const std::string id = refreshId.toStdString();
  requireClientAlive(context);
  const std::optional<QString> currentAccess = co_await context.auth->getAccessToken();
  requireClientAlive(context);
  const std::optional<QString> refreshToken = co_await context.auth->getRefreshToken();
  requireClientAlive(context);
  diagnostic(context, QStringLiteral("刷新锁内状态"),
             Json{{"refreshId", id},
                  {"requestAccessFp", tokenFingerprintText(requestToken)},
                  {"currentAccessFp", tokenFingerprintText(currentAccess)},
                  {"currentRefreshFp", tokenFingerprintText(refreshToken)},
                  {"accessMatchesRequest",
                   currentAccess.value_or(QString()) == requestToken.value_or(QString())}});

  // Another refresh or a new sign-in stored a token meanwhile.
  if (differs(currentAccess, requestToken)) co_return RefreshOutcome{false, true};

  if (!refreshToken || refreshToken->isEmpty()) {
    diagnostic(context, QStringLiteral("刷新缺少凭据"),
               Json{{"source", "refresh"},
                    {"refreshId", id},
                    {"requestAccessFp", tokenFingerprintText(requestToken)}},
               true);
    bool cleared = false;
    if (requestToken) {
      cleared = co_await context.auth->clearTokensIfMatchUnlocked(requestToken, refreshToken);
    }
    co_return RefreshOutcome{cleared, false};
  }

  for (int attempt = 1; attempt <= kRefreshAttempts; ++attempt) {
    RequestOptions options;
    options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
    options.extra[values::kIsRefreshRequest] = true;
    options.extra[values::kAuthRefreshId] = id;
    options.sendTimeout = kRefreshTimeout;
    options.receiveTimeout = kRefreshTimeout;
    platform::RequestBody body = Json{{"refresh_token", refreshToken->toStdString()}};
    std::optional<HttpResponse> reply;
    std::exception_ptr failure;
    try {
      requireClientAlive(context);
      reply = co_await context.client->post(kRefreshPath, std::move(body), std::move(options));
    } catch (...) {
      failure = std::current_exception();
    }
    requireClientAlive(context);

    if (reply) {
      const std::optional<qint64> code = values::replyCode(reply->data);
      const Json data = reply->data.is_object() ? reply->data.value("data", Json()) : Json();
      const std::optional<QString> newAccess = textMember(data, "access_token");
      const std::optional<QString> newRefresh = textMember(data, "refresh_token");
      diagnostic(context, QStringLiteral("刷新尝试响应"),
                 Json{{"refreshId", id},
                      {"attempt", attempt},
                      {"httpStatus", reply->statusCode},
                      {"code", codeField(code)},
                      {"usedRefreshFp", tokenFingerprintText(refreshToken)},
                      {"returnedAccessFp", tokenFingerprintText(newAccess)},
                      {"returnedRefreshFp", tokenFingerprintText(newRefresh)}});
      if (reply->statusCode == 200 && code == 0) {
        const std::optional<QString> stored = co_await context.auth->getAccessToken();
        requireClientAlive(context);
        if (differs(stored, requestToken)) co_return RefreshOutcome{false, true};
        QString savedAccess = newAccess.value_or(QString());
        QString savedRefresh = newRefresh.value_or(QString());
        co_await context.auth->saveTokensUnlocked(std::move(savedAccess), std::move(savedRefresh));
        requireClientAlive(context);
        diagnostic(context, QStringLiteral("刷新成功"),
                   Json{{"refreshId", id},
                        {"attempt", attempt},
                        {"savedAccessFp", tokenFingerprintText(newAccess)},
                        {"savedRefreshFp", tokenFingerprintText(newRefresh)}});
        co_return RefreshOutcome{false, true};
      }
      if (isRefreshRejection(code)) {
        diagnostic(context, QStringLiteral("刷新凭据明确失效"),
                   Json{{"refreshId", id}, {"attempt", attempt}, {"code", *code}}, true);
        const std::optional<QString> stored = co_await context.auth->getAccessToken();
        requireClientAlive(context);
        if (differs(stored, requestToken)) co_return RefreshOutcome{false, true};
        const bool cleared =
            co_await context.auth->clearTokensIfMatchUnlocked(requestToken, refreshToken);
        diagnostic(context, QStringLiteral("刷新失效清理结果"),
                   Json{{"refreshId", id}, {"attempt", attempt}, {"cleared", cleared}}, true);
        co_return RefreshOutcome{cleared, false};
      }
    } else {
      diagnostic(context, QStringLiteral("刷新尝试异常"),
                 Json{{"refreshId", id},
                      {"attempt", attempt},
                      {"exceptionType", failureTypeName(failure).toStdString()}},
                 true);
    }

    if (attempt < kRefreshAttempts) {
      diagnostic(context, QStringLiteral("刷新暂时失败"),
                 Json{{"refreshId", id}, {"attempt", attempt}});
      co_await context.delay(std::chrono::milliseconds(500 * attempt));
      requireClientAlive(context);
    }
  }
  diagnostic(context, QStringLiteral("刷新暂时失败"),
             Json{{"refreshId", id}, {"attempts", kRefreshAttempts}}, true);
  co_return RefreshOutcome{};
}

QCoro::Task<HttpResponse> ApiCoreInterceptor::retryWithFreshToken(ApiClientContext context,
                                                                  RequestOptions request) {
  requireClientAlive(context);
  const std::optional<AuthSession> owner = values::ownerOf(request);
  if (owner) {
    const bool current = co_await context.auth->verifySessionCurrent(*owner);
    requireClientAlive(context);
    if (!current) throw platform::Error("Authentication session changed during retry");
  }
  const std::optional<QString> token = co_await context.auth->getAccessToken(owner);
  requireClientAlive(context);
  diagnostic(context, QStringLiteral("刷新后原请求重试开始"),
             withFields(Json{{"refreshId", refreshIdField(request)}},
                        withFields(requestFields(request),
                                   Json{{"accessFp", tokenFingerprintText(token)}})));
  if (!token || token->isEmpty()) {
    throw platform::Error("No access token available for authentication retry");
  }

  RequestOptions resend;
  if (values::text(request, values::kOriginalPath)) {
    // Sealed: sent afresh from what it was before sealing; the request stage
    // signs it with the stored token.
    resend = values::unsealed(request);
    resend.headers.remove(QStringLiteral("Authorization"));
    for (const char* key : values::kSealingKeys) resend.extra.erase(key);
  } else {
    resend = std::move(request);
    resend.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
  }
  resend.extra[values::kAuthRetry] = true;
  co_return co_await context.client->fetch(std::move(resend));
}

QCoro::Task<bool> ApiCoreInterceptor::clearTokensIfRequestMatches(ApiClientContext context,
                                                                  RequestOptions request) {
  const std::optional<QString> token = values::requestAccessToken(request);
  diagnostic(
      context, QStringLiteral("请求条件清理开始"),
      withFields(Json{{"refreshId", refreshIdField(request)}},
                 withFields(requestFields(request), Json{{"accessFp", tokenFingerprintText(token)},
                                                         {"refreshFp", "absent"}})));
  if (!token) co_return false;
  requireClientAlive(context);
  co_return co_await context.auth->clearTokensIfMatch(*token);
}

// Started, not awaited: the window's action may wait for the user (a dialog),
// and the request that got the 401 must fail now, not when the dialog closes.
// The notifier still drops notifications while the action runs.
void ApiCoreInterceptor::notifyUnauthorized(ApiClientContext context) {
  requireClientAlive(context);
  platform::fireAndForget(context.unauthorized->notify(), QStringLiteral("unauthorised action"),
                          &ignoreFailure);
}

}  // namespace vorn
