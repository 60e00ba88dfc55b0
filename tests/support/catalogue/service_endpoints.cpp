// The service's own documents: notifications, feedback, custom pages and the
// desktop metadata.
#include "support/catalogue/account_store.h"
#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_endpoints.h"
#include "support/catalogue/json_values.h"
#include "support/catalogue/service_catalogue.h"
#include "support/meta_document.h"
#include "support/service_settings.h"

namespace vorn::testing::catalogue_endpoints {
namespace {

using Json = vorn::Json;
using api_reply::failure;
using api_reply::ok;
using json_values::text;
using json_values::utf8;

FakeReply desktopMeta(ServiceCatalogue& catalogue, const ServiceSettings& settings) {
  return meta_document::reply(settings, catalogue.appMeta(), catalogue.metaEncrypted());
}

FakeReply customPages(ServiceCatalogue& catalogue, const ApiRequest& request) {
  Json list = Json::array();
  for (const Json& page : catalogue.customPages()) {
    if (text(page, "audience") == QStringLiteral("signed_in") && !request.user) continue;
    Json shown = page;
    shown.erase("audience");
    list.push_back(std::move(shown));
  }
  return ok(list);
}

FakeReply webPage(ServiceCatalogue& catalogue, const ApiRequest& request) {
  QString name = request.params.value(0);
  if (!name.endsWith(QStringLiteral(".html"))) return FakeReply::text("not found\n", 404);
  name.chop(5);
  const Json& pages = catalogue.pages();
  if (!pages.contains(utf8(name))) return FakeReply::text("not found\n", 404);
  return FakeReply::text(QByteArray::fromStdString(text(pages[utf8(name)]).toStdString()), 200,
                         "text/html; charset=utf-8");
}

FakeReply submitFeedback(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const auto body = request.body();
  if (!body) return api_reply::invalid(QStringLiteral("请求内容格式错误"));
  auto result = catalogue.messages().submitFeedback(request.userId(), *body);
  if (auto* refusal = std::get_if<MessageStore::Refusal>(&result)) {
    return failure(refusal->status, refusal->status, refusal->message);
  }
  const Json& record = std::get<Json>(result);
  Json data = Json::object();
  data["id"] = record["id"];
  data["status"] = record["status"];
  return ok(data, QStringLiteral("感谢您的反馈"));
}

FakeReply markAll(ServiceCatalogue& catalogue, const ApiRequest& request, bool inbox) {
  const QString kind = request.query(QStringLiteral("type")).trimmed();
  Json data = Json::object();
  data["marked"] = inbox ? catalogue.messages().markAllInboxRead(request.userId(), kind)
                         : catalogue.messages().markAllGlobalRead(request.userId(), kind);
  return ok(data);
}

FakeReply markOne(ServiceCatalogue& catalogue, const ApiRequest& request, bool inbox) {
  const QString id = request.params.value(0);
  const bool marked = inbox ? catalogue.messages().markInboxRead(request.userId(), id)
                            : catalogue.messages().markGlobalRead(request.userId(), id);
  if (!marked) return api_reply::notFound(QStringLiteral("通知不存在"));
  return ok();
}

}  // namespace

void addService(RouteTable& routes, ServiceCatalogue& catalogue, const ServiceSettings& settings) {
  ServiceCatalogue* c = &catalogue;
  const ServiceSettings* s = &settings;

  for (const QString& path : {QStringLiteral("/api/pc/meta"), QStringLiteral("/api/app/meta")}) {
    routes.add("GET", path, Access::open,
               [c, s](const ApiRequest&) { return desktopMeta(*c, *s); });
  }
  routes.add("GET", QStringLiteral("/api/version"), Access::open, [c](const ApiRequest&) {
    const Json update = c->appMeta().value("update", Json::object());
    Json data = Json::object();
    data["version"] = update.value("version", Json(""));
    data["version_code"] = update.value("version_code", Json(0));
    return ok(data);
  });
  routes.add("GET", QStringLiteral("/api/desktop/custom-pages"), Access::anyone,
             [c](const ApiRequest& request) { return customPages(*c, request); });
  routes.add("GET", QStringLiteral("/pages/{name}"), Access::open,
             [c](const ApiRequest& request) { return webPage(*c, request); });

  routes.add("POST", QStringLiteral("/api/feedback/submit"), Access::anyone,
             [c](const ApiRequest& request) { return submitFeedback(*c, request); });
  routes.add("GET", QStringLiteral("/api/user/feedback/history"), Access::signedIn,
             [c](const ApiRequest& request) {
               const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
               const qint64 size = request.queryInt(QStringLiteral("page_size"), 50, 1, 100);
               return ok(c->messages().feedbackHistory(request.userId(), page, size));
             });

  routes.add("GET", QStringLiteral("/api/notifications"), Access::anyone,
             [c](const ApiRequest& request) {
               const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
               const qint64 size = request.queryInt(QStringLiteral("page_size"), 20, 1, 50);
               return ok(c->messages().globalPage(request.userId(), page, size));
             });
  routes.add(
      "GET", QStringLiteral("/api/notifications/unread-count"), Access::anyone,
      [c](const ApiRequest& request) { return ok(c->messages().unreadCounts(request.userId())); });
  routes.add("PUT", QStringLiteral("/api/notifications/read-all"), Access::signedIn,
             [c](const ApiRequest& request) { return markAll(*c, request, false); });
  routes.add("PUT", QStringLiteral("/api/notifications/{id}/read"), Access::signedIn,
             [c](const ApiRequest& request) { return markOne(*c, request, false); });
  routes.add("GET", QStringLiteral("/api/user/notifications"), Access::signedIn,
             [c](const ApiRequest& request) {
               const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
               const qint64 size = request.queryInt(QStringLiteral("page_size"), 20, 1, 50);
               return ok(c->messages().inboxPage(
                   request.userId(), request.query(QStringLiteral("type")).trimmed(), page, size));
             });
  routes.add(
      "GET", QStringLiteral("/api/user/notifications/unread-count"), Access::signedIn,
      [c](const ApiRequest& request) { return ok(c->messages().unreadCounts(request.userId())); });
  routes.add("PUT", QStringLiteral("/api/user/notifications/read-all"), Access::signedIn,
             [c](const ApiRequest& request) { return markAll(*c, request, true); });
  routes.add("PUT", QStringLiteral("/api/user/notifications/{id}/read"), Access::signedIn,
             [c](const ApiRequest& request) { return markOne(*c, request, true); });
}

}  // namespace vorn::testing::catalogue_endpoints
