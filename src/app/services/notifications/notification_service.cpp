#include "app/services/notifications/notification_service.h"

#include <optional>
#include <utility>

#include "app/config/api_config.h"
#include "app/services/api/api_reply.h"
#include "app/services/api/api_request_values.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/http/http_client.h"

namespace vorn {

namespace {

using Json = vorn::Json;
using platform::HttpClient;
using platform::HttpResponse;
using platform::RequestOptions;

// The list of a page: "data" itself when it is a list, else the first of its
// members `first` and `second` that is one; none otherwise.
const Json* pageList(const Json& body, const char* first, const char* second) {
  const Json* data = api_reply::member(body, "data");
  if (data == nullptr) return nullptr;
  if (data->is_array()) return data;
  for (const char* key : {first, second}) {
    const Json* list = api_reply::member(*data, key);
    if (list != nullptr && list->is_array()) return list;
  }
  return nullptr;
}

// An inbox item whose "extra_data" is the JSON text of a value carries the value.
Json withDecodedExtraData(Json item) {
  const auto extra = item.find("extra_data");
  if (extra == item.end() || !extra->is_string() || extra->get_ref<const std::string&>().empty()) {
    return item;
  }
  std::optional<Json> decoded = tryParseJson(extra->get_ref<const std::string&>());
  if (decoded) *extra = std::move(*decoded);
  return item;
}

QCoro::Task<Json> acceptedBody(HttpClient& client, RequestOptions options) {
  const HttpResponse reply = co_await client.request(std::move(options));
  if (!api_reply::codeIsZero(reply.data)) co_return Json();
  co_return reply.data;
}

QCoro::Task<bool> isStatus200(HttpClient& client, RequestOptions options) {
  try {
    const HttpResponse reply = co_await client.request(std::move(options));
    co_return reply.statusCode == 200;
  } catch (...) {
    co_return false;
  }
}

RequestOptions pageRequest(const QString& path, int page) {
  return request_values::newRequest(
      QStringLiteral("GET"), path,
      {{QStringLiteral("page"), QString::number(page)},
       {QStringLiteral("page_size"), QString::number(NotificationService::kPageSize)}});
}

// A PUT of the mark calls; the global ones take every status as a reply.
RequestOptions markRequest(const QString& path, const std::optional<QString>& kind,
                           bool everyStatus) {
  RequestOptions options = request_values::newRequest(QStringLiteral("PUT"), path);
  if (kind) options.query.emplace_back(QStringLiteral("type"), *kind);
  if (everyStatus) options.validateStatus = [](int) { return true; };
  return options;
}

}  // namespace

QCoro::Task<UnreadCounts> NotificationService::getUnreadCounts() {
  HttpClient& client = client_;
  try {
    const Json body = co_await acceptedBody(
        client, request_values::newRequest(QStringLiteral("GET"),
                                           QStringLiteral("/api/user/notifications/unread-count")));
    const Json* data = api_reply::member(body, "data");
    if (data != nullptr && data->is_object()) co_return unreadCountsFromJson(*data);
  } catch (...) {
  }
  co_return UnreadCounts();
}

QCoro::Task<std::vector<NotificationModel>> NotificationService::getNotifications(
    int page, NotificationType kind) {
  HttpClient& client = client_;
  std::vector<NotificationModel> notifications;
  try {
    const Json body =
        co_await acceptedBody(client, pageRequest(QStringLiteral("/api/notifications"), page));
    const Json* list = pageList(body, "notifications", "items");
    if (list == nullptr) co_return notifications;
    for (const Json& item : *list) {
      if (!item.is_object()) continue;
      NotificationModel model = NotificationModel::fromJson(item);
      if (model.type() == kind) notifications.push_back(std::move(model));
    }
  } catch (...) {
    notifications.clear();
  }
  co_return notifications;
}

QCoro::Task<std::vector<NotificationModel>> NotificationService::getUserNotifications(
    int page, QString kind) {
  HttpClient& client = client_;
  std::vector<NotificationModel> notifications;
  try {
    RequestOptions options = pageRequest(QStringLiteral("/api/user/notifications"), page);
    options.query.emplace_back(QStringLiteral("type"), kind);
    const Json body = co_await acceptedBody(client, std::move(options));
    const Json* list = pageList(body, "items", "notifications");
    if (list == nullptr) co_return notifications;
    for (const Json& item : *list) {
      if (!item.is_object()) continue;
      notifications.push_back(NotificationModel::fromJson(withDecodedExtraData(item), true));
    }
  } catch (...) {
    notifications.clear();
  }
  co_return notifications;
}

QCoro::Task<bool> NotificationService::markGlobalRead(QString id) {
  co_return co_await isStatus200(
      client_, markRequest(ApiConfig::globalNotificationReadPath(id), std::nullopt, true));
}

QCoro::Task<bool> NotificationService::markRead(QString id) {
  co_return co_await isStatus200(
      client_, markRequest(ApiConfig::userNotificationReadPath(id), std::nullopt, false));
}

QCoro::Task<bool> NotificationService::markAllGlobalRead(QString kind) {
  co_return co_await isStatus200(
      client_, markRequest(QStringLiteral("/api/notifications/read-all"), kind, true));
}

QCoro::Task<bool> NotificationService::markAllRead(QString kind) {
  co_return co_await isStatus200(
      client_, markRequest(QStringLiteral("/api/user/notifications/read-all"), kind, false));
}

}  // namespace vorn
