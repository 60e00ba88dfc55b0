// The calls of what users browse and watch: video details, search, categories,
// rankings, schedule, live channels, recommendations, the home document, the
// guest rules, comments and danmaku.
//
// None of them touches the service after its request: each keeps the client
// pointer (owned by the window, which outlives the service) before the first
// co_await. The one that goes on with another call of the service
// (searchActors) checks first that the service is still there.
#include <cmath>
#include <utility>

#include "app/services/api/api_reply.h"
#include "app/services/api/api_request_values.h"
#include "app/services/api/api_service.h"
#include "app/services/danmaku/danmaku_service.h"
#include "app/utils/json_text.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"
#include "platform/http/http_client.h"
#include "platform/http/http_error.h"

namespace vorn {

namespace {

using Json = vorn::Json;
using platform::HttpClient;
using platform::HttpError;
using platform::HttpResponse;
using platform::QueryParameters;
using platform::RequestOptions;

constexpr int kRankingPageSize = 20;
constexpr int kActorSearchLimit = 28;
constexpr int kSuggestionLimit = 8;
constexpr int kCommentReplyLimit = 10;
constexpr int kNotFound = 404;

RequestOptions makeGet(const QString& path, QueryParameters query = {}) {
  return request_values::newRequest(QStringLiteral("GET"), path, std::move(query));
}

QString number(qint64 value) { return QString::number(value); }

void setSearchToken(RequestOptions& options, const std::optional<QString>& token) {
  if (token && !token->isEmpty()) {
    options.headers.set(QStringLiteral("X-Search-Token"), *token);
  }
}

// The body's member `key`, or null.
Json bodyMemberOf(const Json& body, const char* key) {
  const Json* value = api_reply::member(body, key);
  return value != nullptr ? *value : Json();
}

// The reply, or nothing when the request failed in any way: for the calls
// that fill part of a page and never fail.
QCoro::Task<std::optional<HttpResponse>> replyOrNothing(HttpClient* client,
                                                        RequestOptions options) {
  try {
    co_return co_await client->request(std::move(options));
  } catch (...) {
    co_return std::nullopt;
  }
}

// "data" of a 200/0 reply; nothing for any other reply or a failed request.
QCoro::Task<std::optional<Json>> successDataOf(HttpClient* client, RequestOptions options) {
  const std::optional<HttpResponse> reply = co_await replyOrNothing(client, std::move(options));
  if (!reply || !api_reply::isSuccess(*reply)) co_return std::nullopt;
  co_return bodyMemberOf(reply->data, "data");
}

// A whole-number value of a JSON number (a real only when it is whole).
std::optional<qint64> wholeNumber(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_float()) {
    const double real = value.get<double>();
    if (std::isfinite(real) && std::trunc(real) == real) return static_cast<qint64>(real);
  }
  return std::nullopt;
}

// The first of `keys` that the body holds as a non-empty text form.
std::optional<QString> firstTextMember(const Json& body, std::initializer_list<const char*> keys) {
  return jsonFirstText(body, keys, JsonText::nonEmpty);
}

// {"error": the reply's code, "msg": its message or "搜索失败"}.
Json searchRefusal(Json error, const Json& body) {
  const Json* message = api_reply::member(body, "msg");
  Json refusal = Json::object();
  refusal["error"] = std::move(error);
  refusal["msg"] = message != nullptr && !message->is_null() ? *message : Json("搜索失败");
  return refusal;
}

Json codeOf(const Json& body) { return bodyMemberOf(body, "code"); }

// ---- video detail ----

// The detail body as an object: a text body is read as JSON first.
Json detailBody(const Json& data) {
  if (data.is_object()) return data;
  if (!data.is_string()) {
    throw platform::FormatError(std::string("API 响应数据格式错误: ") + data.type_name());
  }
  std::optional<Json> decoded = tryParseJson(data.get_ref<const std::string&>());
  if (!decoded || !decoded->is_object()) {
    throw platform::FormatError("API 响应数据格式错误: 无法解析 JSON 字符串");
  }
  return std::move(*decoded);
}

QString detailFailureMessage(const Json& code, const QString& message) {
  const std::optional<qint64> known = wholeNumber(code);
  if (known) {
    switch (*known) {
      case 4011:
      case 4012:
        return QStringLiteral("请先登录后再查看视频详情（当前后台已关闭游客模式）");
      case 4013:
        return QStringLiteral("登录已过期，请重新登录");
      case 4014:
      case 4015:
        return QStringLiteral("登录凭证无效，请重新登录");
      case 4019:
        return QStringLiteral("会话已失效，请重新登录");
      case 4020:
        return QStringLiteral("密码已被修改，请重新登录");
      case kNotFound:
        return QStringLiteral("视频不存在或已下架 (code=404)");
      default:
        break;
    }
    if (*known >= 4001 && *known <= 4005) {
      return QStringLiteral("请求校验失败：") +
             (message.isEmpty() ? QStringLiteral("请重启客户端后重试") : message);
    }
  }
  const QString shown = message.isEmpty() ? QStringLiteral("服务端返回错误") : message;
  return shown + QStringLiteral(" (code=") + jsonTextForm(code).value_or(QString()) +
         QStringLiteral(")");
}

// ---- categories and rankings ----

// The video list of a category reply's "data".
Json categoryVideos(const Json& data) {
  if (data.is_array()) return data;
  if (data.is_object()) {
    for (const char* key : {"list", "items", "videos", "vod_list", "data"}) {
      const Json* entry = api_reply::member(data, key);
      if (entry != nullptr && entry->is_array()) return *entry;
    }
  }
  return Json::array();
}

Json rankingPage(const Json& data) {
  const auto fullPage = [](const Json& list) {
    return list.size() >= static_cast<size_t>(kRankingPageSize);
  };
  Json result = Json::object();
  if (data.is_array()) {
    result["list"] = data;
    result["has_more"] = fullPage(data);
    return result;
  }
  const Json* list = api_reply::member(data, "list");
  if (list == nullptr || !list->is_array()) {
    throw platform::FormatError("榜单数据格式错误");
  }
  const Json* hasMore = api_reply::member(data, "has_more");
  result["list"] = *list;
  result["has_more"] =
      hasMore != nullptr && hasMore->is_boolean() ? *hasMore : Json(fullPage(*list));
  return result;
}

// ---- live catalogue ----

platform::Error liveCatalogueFailure(const std::optional<HttpResponse>& reply) {
  const QString status = reply ? number(reply->statusCode) : QStringLiteral("未知");
  std::optional<QString> code;
  if (reply) {
    if (const Json* value = api_reply::member(reply->data, "code")) code = jsonTextForm(*value);
  }
  return platform::Error(QStringLiteral("直播目录请求失败（HTTP ") + status +
                         QStringLiteral("，code=") + code.value_or(QStringLiteral("无业务码")) +
                         QStringLiteral("）"));
}

}  // namespace

// ---- video detail ----

QCoro::Task<ApiService::Json> ApiService::fetchVideoDetail(qint64 videoId) {
  HttpClient* client = dependencies_.client;
  RequestOptions options = makeGet(QStringLiteral("/api/videos/") + number(videoId));
  options.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
  options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  options.extra["_detail_request"] = true;
  const HttpResponse reply = co_await client->request(std::move(options));

  const Json body = detailBody(reply.data);
  const Json* code = api_reply::member(body, "code");
  if (code == nullptr || code->is_null()) co_return body;
  if (api_reply::codeIsZero(body)) {
    const Json* data = api_reply::member(body, "data");
    co_return data != nullptr && data->is_object() ? *data : body;
  }
  const QString message = firstTextMember(body, {"msg", "message"}).value_or(QString());
  throw platform::Error(detailFailureMessage(*code, message));
}

// ---- search ----

QCoro::Task<ApiService::Json> ApiService::search(QString keyword, int page,
                                                 std::optional<QString> searchToken,
                                                 SearchOptions options) {
  HttpClient* client = dependencies_.client;
  QueryParameters query{{QStringLiteral("keyword"), keyword},
                        {QStringLiteral("page"), number(page)},
                        {QStringLiteral("limit"), number(options.limit)}};
  const auto addList = [&query](const char* name, const QStringList& values) {
    if (!values.isEmpty()) query.emplace_back(QString::fromLatin1(name), values.join(u','));
  };
  addList("type_ids", options.typeIds);
  addList("years", options.years);
  addList("areas", options.areas);
  if (options.sort != QStringLiteral("relevance")) {
    query.emplace_back(QStringLiteral("sort"), options.sort);
  }
  RequestOptions request = makeGet(QStringLiteral("/api/search"), std::move(query));
  setSearchToken(request, searchToken);
  const HttpResponse reply = co_await client->request(std::move(request));

  if (api_reply::isSuccess(reply)) co_return bodyMemberOf(reply.data, "data");
  co_return searchRefusal(codeOf(reply.data), reply.data);
}

QCoro::Task<ApiService::Json> ApiService::searchActors(QString actor, int page,
                                                       std::optional<QString> searchToken) {
  const platform::AliveToken alive = lifetime_.token();
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(QStringLiteral("/api/search/actors"),
                                   {{QStringLiteral("actor"), actor},
                                    {QStringLiteral("page"), number(page)},
                                    {QStringLiteral("limit"), number(kActorSearchLimit)}});
  setSearchToken(request, searchToken);

  std::optional<HttpResponse> reply;
  try {
    reply = co_await client->request(std::move(request));
  } catch (const HttpError& failure) {
    if (!failure.response() || failure.response()->statusCode != kNotFound) throw;
  }
  const bool notFound =
      !reply || reply->statusCode == kNotFound || wholeNumber(codeOf(reply->data)) == kNotFound;
  if (notFound) {
    platform::requireAlive(alive, "the window's API service is gone");
    SearchOptions byKeyword;
    byKeyword.limit = kActorSearchLimit;
    co_return co_await search(actor, page, searchToken, byKeyword);
  }
  if (api_reply::isSuccess(*reply)) co_return bodyMemberOf(reply->data, "data");
  Json error = reply->data.is_object() ? codeOf(reply->data) : Json(reply->statusCode);
  co_return searchRefusal(std::move(error), reply->data);
}

QCoro::Task<ApiService::Json> ApiService::fetchSearchSuggestions(QString keyword) {
  const QString trimmed = keyword.trimmed();
  if (trimmed.isEmpty()) co_return Json::array();
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(
      QStringLiteral("/api/search/suggest"),
      {{QStringLiteral("q"), trimmed}, {QStringLiteral("limit"), number(kSuggestionLimit)}});
  const std::optional<Json> data = co_await successDataOf(client, std::move(request));

  Json suggestions = Json::array();
  const Json* list = data ? api_reply::member(*data, "suggestions") : nullptr;
  if (list == nullptr || !list->is_array()) co_return suggestions;
  // The service is asked for kSuggestionLimit; more are not shown.
  for (const Json& entry : *list) {
    if (suggestions.size() == static_cast<std::size_t>(kSuggestionLimit)) break;
    if (entry.is_object()) suggestions.push_back(entry);
  }
  co_return suggestions;
}

QCoro::Task<ApiService::Json> ApiService::fetchSearchHot() {
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(QStringLiteral("/api/search/hot"));
  const std::optional<Json> data = co_await successDataOf(client, std::move(request));
  if (!data) co_return Json::array();
  const Json* list = api_reply::member(*data, "list");
  if (list != nullptr && list->is_array()) co_return *list;
  co_return data->is_array() ? *data : Json::array();
}

// ---- categories ----

QCoro::Task<ApiService::Json> ApiService::fetchCategories() {
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(QStringLiteral("/api/categories"));
  const std::optional<Json> data = co_await successDataOf(client, std::move(request));
  co_return data && data->is_array() ? *data : Json::array();
}

QCoro::Task<ApiService::Json> ApiService::fetchVideosByCategoryRaw(QueryParameters query) {
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(QStringLiteral("/api/category"), std::move(query));
  const std::optional<Json> data = co_await successDataOf(client, std::move(request));
  co_return data ? categoryVideos(*data) : Json::array();
}

QCoro::Task<ApiService::Json> ApiService::fetchLatestVod() {
  return fetchVideosByCategoryRaw({{QStringLiteral("type"), QStringLiteral("0")},
                                   {QStringLiteral("page"), QStringLiteral("1")},
                                   {QStringLiteral("limit"), QStringLiteral("15")}});
}

// ---- rankings ----

QCoro::Task<ApiService::Json> ApiService::fetchRankingResult(QString board,
                                                             std::optional<qint64> categoryId,
                                                             int page) {
  HttpClient* client = dependencies_.client;
  QueryParameters query{{QStringLiteral("board"), board},
                        {QStringLiteral("page"), number(page)},
                        {QStringLiteral("page_size"), number(kRankingPageSize)}};
  if (categoryId && *categoryId > 0) {
    query.emplace_back(QStringLiteral("category_id"), number(*categoryId));
  }
  RequestOptions request = makeGet(QStringLiteral("/api/rank"), std::move(query));
  const HttpResponse reply = co_await client->request(std::move(request));

  if (api_reply::isSuccess(reply)) co_return rankingPage(bodyMemberOf(reply.data, "data"));
  throw platform::Error(
      firstTextMember(reply.data, {"message", "msg"}).value_or(QStringLiteral("榜单加载失败")));
}

QCoro::Task<ApiService::Json> ApiService::fetchRanking(QString board,
                                                       std::optional<qint64> categoryId) {
  QCoro::Task<Json> firstPage = fetchRankingResult(std::move(board), categoryId, 1);
  try {
    const Json result = co_await std::move(firstPage);
    co_return result["list"];
  } catch (...) {
    co_return Json::array();
  }
}

// ---- schedule, live, recommendations, home ----

QCoro::Task<std::optional<ApiService::Json>> ApiService::fetchSchedule() {
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(QStringLiteral("/api/schedule"));
  const std::optional<Json> data = co_await successDataOf(client, std::move(request));
  if (!data || !data->is_object()) co_return std::nullopt;
  co_return data;
}

QCoro::Task<ApiService::Json> ApiService::fetchTvLive() {
  using std::chrono::seconds;
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(QStringLiteral("/api/tv/live"));
  request.connectTimeout = seconds(10);
  request.sendTimeout = seconds(10);
  request.receiveTimeout = seconds(45);

  std::optional<HttpResponse> reply;
  std::optional<HttpResponse> failedReply;
  bool failed = false;
  try {
    reply = co_await client->request(std::move(request));
  } catch (const HttpError& failure) {
    failed = true;
    failedReply = failure.response();
  }
  if (failed) throw liveCatalogueFailure(failedReply);

  const Json* data = api_reply::member(reply->data, "data");
  if (api_reply::codeIsZero(reply->data) && data != nullptr && data->is_object()) co_return *data;
  throw liveCatalogueFailure(reply);
}

QCoro::Task<std::optional<ApiService::Json>> ApiService::fetchRecommendForYou(int pageSize,
                                                                              int page) {
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(
      QStringLiteral("/api/recommend/for-you"),
      {{QStringLiteral("page"), number(page)}, {QStringLiteral("page_size"), number(pageSize)}});
  const std::optional<Json> data = co_await successDataOf(client, std::move(request));
  if (!data || !data->is_object()) co_return std::nullopt;
  co_return data;
}

QCoro::Task<std::optional<ApiService::Json>> ApiService::fetchRenrenHomepage() {
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(QStringLiteral("/api/renren/homepage"));
  const std::optional<Json> data = co_await successDataOf(client, std::move(request));
  if (!data || !data->is_object()) co_return std::nullopt;
  co_return data;
}

// ---- guest rules ----

QCoro::Task<ApiService::Json> ApiService::fetchGuestConfig() {
  HttpClient* client = dependencies_.client;
  RequestOptions request = makeGet(QStringLiteral("/api/guest/config"));
  const HttpResponse reply = co_await client->request(std::move(request));

  const Json* data = api_reply::member(reply.data, "data");
  if (api_reply::codeIsZero(reply.data) && data != nullptr && data->is_object()) {
    const Json* rules = api_reply::member(*data, "guest_config");
    co_return rules != nullptr && rules->is_object() ? *rules : *data;
  }
  throw platform::Error(
      api_reply::nonEmptyText(reply.data, "msg").value_or(QStringLiteral("游客配置获取失败")));
}

ApiService::Json ApiService::defaultGuestConfig() {
  Json rules = Json::object();
  rules["enabled"] = true;
  rules["download_enabled"] = false;
  rules["free_videos_count"] = 3;
  rules["ads_per_unlock"] = 1;
  rules["videos_per_unlock"] = 5;
  rules["unlock_duration_minutes"] = 60;
  rules["register_reward_vip_hours"] = 24;
  rules["show_ad_vip_card"] = true;
  rules["show_invite_card"] = true;
  rules["show_renren_detail_vip_card"] = true;
  return rules;
}

// ---- comments ----

ApiService::Json ApiService::commentResponseData(const Json& body) {
  if (!body.is_object()) throw platform::FormatError("评论服务响应格式错误");
  if (api_reply::codeIsZero(body)) return api_reply::dataObject(body);

  static constexpr const char* kMessageKeys[] = {"msg", "message", "error"};
  const auto firstPresent = [](const Json& holder) -> std::optional<QString> {
    for (const char* key : kMessageKeys) {
      const Json* value = api_reply::member(holder, key);
      if (value != nullptr && !value->is_null()) return jsonTextForm(*value);
    }
    return std::nullopt;
  };
  std::optional<QString> message = firstPresent(body);
  if (!message) message = firstPresent(api_reply::dataObject(body));
  const QString trimmed = message.value_or(QString()).trimmed();
  throw platform::Error(trimmed.isEmpty() ? QStringLiteral("评论请求失败") : trimmed);
}

QCoro::Task<ApiService::Json> ApiService::fetchComments(QString videoId, QString sort, int page,
                                                        int limit) {
  HttpClient* client = dependencies_.client;
  RequestOptions request =
      makeGet(QStringLiteral("/api/comments"), {{QStringLiteral("video_id"), videoId},
                                                {QStringLiteral("page"), number(page)},
                                                {QStringLiteral("limit"), number(limit)},
                                                {QStringLiteral("sort"), sort}});
  const HttpResponse reply = co_await client->request(std::move(request));
  co_return commentResponseData(reply.data);
}

QCoro::Task<ApiService::Json> ApiService::fetchCommentReplies(qint64 commentId, int page) {
  HttpClient* client = dependencies_.client;
  RequestOptions request =
      makeGet(QStringLiteral("/api/comments/") + number(commentId) + QStringLiteral("/replies"),
              {{QStringLiteral("page"), number(page)},
               {QStringLiteral("limit"), number(kCommentReplyLimit)}});
  const HttpResponse reply = co_await client->request(std::move(request));
  co_return commentResponseData(reply.data);
}

QCoro::Task<ApiService::Json> ApiService::createComment(QString content,
                                                        std::optional<qint64> parentId,
                                                        std::optional<qint64> replyToCommentId,
                                                        QString videoId) {
  HttpClient* client = dependencies_.client;
  Json body = Json::object();
  body["video_id"] = videoId.toStdString();
  body["content"] = content.toStdString();
  if (parentId) body["parent_id"] = *parentId;
  if (replyToCommentId) body["reply_to_comment_id"] = *replyToCommentId;
  RequestOptions request = request_values::newRequest(QStringLiteral("POST"), QStringLiteral("/api/comments"));
  request.body = std::move(body);
  const HttpResponse reply = co_await client->request(std::move(request));
  co_return commentResponseData(reply.data);
}

QCoro::Task<void> ApiService::toggleCommentLike(qint64 commentId, bool likedNow) {
  HttpClient* client = dependencies_.client;
  RequestOptions request =
      request_values::newRequest(likedNow ? QStringLiteral("DELETE") : QStringLiteral("POST"),
                  QStringLiteral("/api/comments/") + number(commentId) + QStringLiteral("/like"));
  const HttpResponse reply = co_await client->request(std::move(request));
  commentResponseData(reply.data);
}

// ---- danmaku ----

QCoro::Task<HttpResponse> ApiService::fetchDanmaku(QString videoUrl) {
  HttpClient* client = dependencies_.client;
  RequestOptions request =
      makeGet(QStringLiteral("/api/danmaku"), {{QStringLiteral("videoUrl"), videoUrl}});
  request.responseType = platform::ResponseType::bytes;
  request.maxBodyBytes = DanmakuService::kMaxBodyBytes;
  co_return co_await client->request(std::move(request));
}

}  // namespace vorn
