// The calls about the user rather than the catalogue: the rotate-image
// captcha, the VIP status, the synchronisation of watch history, favourites
// and watch statistics, and the feedback history.
#include <utility>

#include "app/services/api/api_reply.h"
#include "app/services/api/api_request_values.h"
#include "app/services/api/api_service.h"
#include "app/services/session/auth_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/utils/json_text.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"

namespace vorn {

namespace {

using Json = vorn::Json;
using platform::HttpClient;
using platform::HttpResponse;
using platform::RequestOptions;

constexpr int kWatchHistoryPageSize = 100;
constexpr int kFavoritesPageSize = 500;
constexpr int kFeedbackPageSize = 50;

RequestOptions requestTo(const char* method, const char* path) {
  return request_values::newRequest(QString::fromLatin1(method), QString::fromLatin1(path));
}

// A synchronisation request acts for `owner`, or for whoever is signed in
// now, so that it is cancelled unsent once that session has ended.
RequestOptions syncRequest(const char* method, const char* path, const AuthService& auth,
                           const std::optional<AuthSession>& owner) {
  RequestOptions options = requestTo(method, path);
  request_values::setOwner(options, owner ? *owner : auth.currentSession());
  return options;
}

// The captcha endpoints answer their refusals with 4xx statuses that still
// carry the service's message.
void acceptEveryStatusBelow500(RequestOptions& options) {
  options.validateStatus = [](int status) { return status < 500; };
}

QString codeText(const Json& body) {
  const Json* code = api_reply::member(body, "code");
  const std::optional<QString> text = code != nullptr ? jsonTextForm(*code) : std::nullopt;
  return text.value_or(QStringLiteral("null"));
}

QString failureText(const Json& body, const char* fallback) {
  return api_reply::nonEmptyText(body, "msg").value_or(QString::fromUtf8(fallback));
}

// 200/0: "data" as a map, an empty one when the service sent none. A "data"
// of another kind is no captcha at all and fails like a refusal.
Json captchaData(const HttpResponse& reply, const char* fallback) {
  if (!api_reply::isSuccess(reply)) throw platform::Error(failureText(reply.data, fallback));
  const Json* data = api_reply::member(reply.data, "data");
  if (data == nullptr || data->is_null()) return Json::object();
  if (!data->is_object()) throw platform::FormatError(QString::fromUtf8(fallback));
  return *data;
}

// "0 alone" with an object "data": its list "items" (none: empty). A list
// that holds anything but objects fails rather than being shortened, since
// the caller reads a short page as the last one.
Json syncItems(const Json& body, const char* fallback) {
  const Json* data = api_reply::member(body, "data");
  if (!api_reply::codeIsZero(body) || data == nullptr || !data->is_object()) {
    throw platform::Error(failureText(body, fallback));
  }
  const Json* items = api_reply::member(*data, "items");
  if (items == nullptr || items->is_null()) return Json::array();
  if (!items->is_array()) throw platform::FormatError(QString::fromUtf8(fallback));
  for (const Json& item : *items) {
    if (!item.is_object()) throw platform::FormatError(QString::fromUtf8(fallback));
  }
  return *items;
}

// Writes give true exactly when the reply's "code" is 0; every failure, the
// cancellation of an owner that is no longer current included, gives false.
QCoro::Task<bool> sendWrite(HttpClient& client, RequestOptions options) {
  try {
    const HttpResponse reply = co_await client.request(std::move(options));
    co_return api_reply::codeIsZero(reply.data);
  } catch (...) {
    co_return false;
  }
}

}  // namespace

QCoro::Task<Json> ApiService::getRotateCaptcha() {
  HttpClient& client = httpClient();
  RequestOptions options = requestTo("GET", "/api/captcha/rotate");
  acceptEveryStatusBelow500(options);
  const HttpResponse reply = co_await client.request(std::move(options));
  co_return captchaData(reply, "获取验证码失败");
}

QCoro::Task<Json> ApiService::verifySearchCaptcha(int angle, QString captchaId, Json track) {
  HttpClient& client = httpClient();
  RequestOptions options = requestTo("POST", "/api/captcha/rotate/verify-search");
  Json body = Json::object();
  body["captcha_id"] = captchaId.toStdString();
  body["angle"] = angle;
  body["track"] = std::move(track);
  options.body = std::move(body);
  options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  options.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
  acceptEveryStatusBelow500(options);
  const HttpResponse reply = co_await client.request(std::move(options));
  co_return captchaData(reply, "验证码验证失败");
}

QCoro::Task<Json> ApiService::fetchVipStatus() {
  HttpClient& client = httpClient();
  RequestOptions options = requestTo("GET", "/api/vip/status");
  options.extra[request_values::kSuppressUnauthorized] = true;
  const HttpResponse reply = co_await client.request(std::move(options));
  const Json* data = api_reply::member(reply.data, "data");
  if (!api_reply::codeIsZero(reply.data) || data == nullptr || !data->is_object()) {
    throw platform::Error(failureText(reply.data, "VIP状态获取失败"));
  }
  co_return *data;
}

QCoro::Task<Json> ApiService::fetchWatchHistory(int page, std::optional<AuthSession> owner) {
  HttpClient& client = httpClient();
  RequestOptions options =
      syncRequest("GET", "/api/sync/watch_history", *dependencies_.auth, owner);
  options.query = {{QStringLiteral("page"), QString::number(page)},
                   {QStringLiteral("page_size"), QString::number(kWatchHistoryPageSize)}};
  api_reply::console(QStringLiteral("API: 获取观看历史, page=%1, pageSize=%2")
                         .arg(page)
                         .arg(kWatchHistoryPageSize));
  try {
    const HttpResponse reply = co_await client.request(std::move(options));
    api_reply::console(QStringLiteral("API: 获取观看历史响应, HTTP=%1, code=%2")
                           .arg(reply.statusCode)
                           .arg(codeText(reply.data)));
    Json items = syncItems(reply.data, "观看历史获取失败");
    api_reply::console(QStringLiteral("API: 获取观看历史成功, count=%1").arg(items.size()));
    co_return items;
  } catch (...) {
    api_reply::console(QStringLiteral("API: 获取观看历史异常, error=") +
                       failureTypeName(std::current_exception()));
    throw;
  }
}

QCoro::Task<bool> ApiService::addWatchHistory(Json entry, std::optional<AuthSession> owner) {
  HttpClient& client = httpClient();
  RequestOptions options =
      syncRequest("POST", "/api/sync/watch_history/item", *dependencies_.auth, owner);
  const std::size_t fieldCount = entry.is_object() ? entry.size() : 0;
  options.body = std::move(entry);
  api_reply::console(QStringLiteral("API: 添加观看历史, fieldCount=%1").arg(fieldCount));
  try {
    const HttpResponse reply = co_await client.request(std::move(options));
    const QString code = codeText(reply.data);
    api_reply::console(QStringLiteral("API: 添加观看历史响应, HTTP=%1, code=%2, dataType=%3")
                           .arg(reply.statusCode)
                           .arg(code, QString::fromLatin1(reply.data.type_name())));
    if (api_reply::codeIsZero(reply.data)) {
      api_reply::console(QStringLiteral("API: 添加观看历史成功"));
      co_return true;
    }
    api_reply::console(QStringLiteral("API: 添加观看历史失败, code=") + code);
    co_return false;
  } catch (...) {
    api_reply::console(QStringLiteral("API: 添加观看历史异常, error=") +
                       failureTypeName(std::current_exception()));
    co_return false;
  }
}

QCoro::Task<bool> ApiService::deleteWatchHistoryItem(QString videoId,
                                                     std::optional<AuthSession> owner) {
  RequestOptions options =
      syncRequest("DELETE", "/api/sync/watch_history/item", *dependencies_.auth, owner);
  Json body = Json::object();
  body["vodId"] = videoId.toStdString();
  options.body = std::move(body);
  co_return co_await sendWrite(httpClient(), std::move(options));
}

QCoro::Task<bool> ApiService::clearWatchHistory(std::optional<AuthSession> owner) {
  RequestOptions options =
      syncRequest("DELETE", "/api/sync/watch_history/clear", *dependencies_.auth, owner);
  co_return co_await sendWrite(httpClient(), std::move(options));
}

QCoro::Task<Json> ApiService::fetchFavorites(int page, bool includeDeleted,
                                             std::optional<AuthSession> owner) {
  HttpClient& client = httpClient();
  RequestOptions options = syncRequest("GET", "/api/sync/favorites", *dependencies_.auth, owner);
  options.query = {{QStringLiteral("page"), QString::number(page)},
                   {QStringLiteral("page_size"), QString::number(kFavoritesPageSize)}};
  if (includeDeleted)
    options.query.emplace_back(QStringLiteral("include_deleted"), QStringLiteral("true"));
  const HttpResponse reply = co_await client.request(std::move(options));
  co_return syncItems(reply.data, "收藏获取失败");
}

QCoro::Task<bool> ApiService::uploadFavorites(Json items, std::optional<AuthSession> owner) {
  RequestOptions options = syncRequest("POST", "/api/sync/favorites", *dependencies_.auth, owner);
  Json body = Json::object();
  body["items"] = std::move(items);
  options.body = std::move(body);
  co_return co_await sendWrite(httpClient(), std::move(options));
}

QCoro::Task<bool> ApiService::addFavorite(Json favorite, std::optional<AuthSession> owner) {
  RequestOptions options =
      syncRequest("POST", "/api/sync/favorites/item", *dependencies_.auth, owner);
  options.body = std::move(favorite);
  co_return co_await sendWrite(httpClient(), std::move(options));
}

QCoro::Task<bool> ApiService::removeFavorite(QString videoId, QString operationId,
                                             QString removedAt, std::optional<AuthSession> owner) {
  RequestOptions options =
      syncRequest("DELETE", "/api/sync/favorites/item", *dependencies_.auth, owner);
  Json body = Json::object();
  body["id"] = videoId.toStdString();
  body["deleteOpAt"] = removedAt.toStdString();
  if (!operationId.isEmpty()) body["clientOpId"] = operationId.toStdString();
  body["deviceId"] = "desktop";
  options.body = std::move(body);
  co_return co_await sendWrite(httpClient(), std::move(options));
}

QCoro::Task<std::optional<Json>> ApiService::fetchWatchStatistics(
    std::optional<AuthSession> owner) {
  HttpClient& client = httpClient();
  RequestOptions options =
      syncRequest("GET", "/api/sync/watch_statistics", *dependencies_.auth, owner);
  try {
    const HttpResponse reply = co_await client.request(std::move(options));
    if (!api_reply::codeIsZero(reply.data)) co_return std::nullopt;
    co_return api_reply::dataObject(reply.data);
  } catch (...) {
    co_return std::nullopt;
  }
}

QCoro::Task<bool> ApiService::syncWatchStatistics(qint64 totalWatchSeconds, QStringList videoIds,
                                                  std::optional<AuthSession> owner) {
  RequestOptions options =
      syncRequest("POST", "/api/sync/watch_statistics", *dependencies_.auth, owner);
  Json ids = Json::array();
  for (const QString& id : videoIds) ids.push_back(id.toStdString());
  Json body = Json::object();
  body["totalWatchSeconds"] = totalWatchSeconds;
  body["uniqueVideoIds"] = std::move(ids);
  options.body = std::move(body);
  co_return co_await sendWrite(httpClient(), std::move(options));
}

QCoro::Task<std::optional<FeedbackHistoryResponse>> ApiService::getFeedbackHistory(int page) {
  HttpClient& client = httpClient();
  RequestOptions options = requestTo("GET", "/api/user/feedback/history");
  options.query = {{QStringLiteral("page"), QString::number(page)},
                   {QStringLiteral("page_size"), QString::number(kFeedbackPageSize)}};
  try {
    const HttpResponse reply = co_await client.request(std::move(options));
    const Json* data = api_reply::member(reply.data, "data");
    if (!api_reply::codeIsZero(reply.data) || data == nullptr || !data->is_object()) {
      co_return std::nullopt;
    }
    co_return FeedbackHistoryResponse::fromJson(*data);
  } catch (...) {
    co_return std::nullopt;
  }
}

}  // namespace vorn
