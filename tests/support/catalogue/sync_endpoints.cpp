// A signed-in user's synchronised data.
#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_endpoints.h"
#include "support/catalogue/json_values.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn::testing::catalogue_endpoints {
namespace {

using Json = vorn::Json;
using api_reply::ok;
using json_values::text;

FakeReply refusedOr(const std::optional<QString>& refusal) {
  return refusal ? api_reply::invalid(*refusal) : ok();
}

FakeReply deleteHistoryItem(ServiceCatalogue& catalogue, const ApiRequest& request) {
  QString vodId = text(request.body().value_or(Json::object()), "vodId").trimmed();
  if (vodId.isEmpty()) vodId = request.query(QStringLiteral("vodId")).trimmed();
  if (vodId.isEmpty()) return api_reply::invalid(QStringLiteral("缺少视频编号"));
  catalogue.sync().removeHistory(request.userId(), vodId);
  return ok();
}

FakeReply uploadFavourites(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  auto result = catalogue.sync().mergeFavourites(request.userId(), body.value("items", Json()));
  if (auto* refusal = std::get_if<QString>(&result)) return api_reply::invalid(*refusal);
  Json data = Json::object();
  data["accepted"] = std::get<int>(result);
  data["total"] = catalogue.sync().favourites(request.userId()).size();
  return ok(data);
}

FakeReply addFavourite(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const auto body = request.body();
  if (!body) return api_reply::invalid(QStringLiteral("收藏条目格式错误"));
  auto result = catalogue.sync().mergeFavourites(request.userId(), Json::array({*body}));
  if (auto* refusal = std::get_if<QString>(&result)) return api_reply::invalid(*refusal);
  return ok();
}

}  // namespace

void addSync(RouteTable& routes, ServiceCatalogue& catalogue) {
  ServiceCatalogue* c = &catalogue;
  routes.add("GET", QStringLiteral("/api/sync/watch_history"), Access::signedIn,
             [c](const ApiRequest& request) {
               const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
               const qint64 size = request.queryInt(QStringLiteral("page_size"), 100, 1, 500);
               if (c->sync().faults().failingHistoryPage == page) {
                 return api_reply::failure(500, 500, QStringLiteral("服务器内部错误"));
               }
               return ok(c->sync().historyPage(request.userId(), page, size));
             });
  routes.add("POST", QStringLiteral("/api/sync/watch_history/item"), Access::signedIn,
             [c](const ApiRequest& request) {
               const auto body = request.body();
               if (!body) return api_reply::invalid(QStringLiteral("观看记录格式错误"));
               return refusedOr(c->sync().putHistory(request.userId(), *body));
             });
  routes.add("DELETE", QStringLiteral("/api/sync/watch_history/item"), Access::signedIn,
             [c](const ApiRequest& request) { return deleteHistoryItem(*c, request); });
  routes.add("DELETE", QStringLiteral("/api/sync/watch_history/clear"), Access::signedIn,
             [c](const ApiRequest& request) {
               c->sync().clearHistory(request.userId());
               return ok();
             });
  routes.add("GET", QStringLiteral("/api/sync/favorites"), Access::signedIn,
             [c](const ApiRequest& request) {
               const qint64 page = request.queryInt(QStringLiteral("page"), 1, 1, 100000);
               const qint64 size = request.queryInt(QStringLiteral("page_size"), 500, 1, 500);
               const QString deleted = request.query(QStringLiteral("include_deleted")).toLower();
               const bool includeDeleted =
                   deleted == QStringLiteral("true") || deleted == QStringLiteral("1");
               return ok(c->sync().favouritesPage(request.userId(), page, size, includeDeleted));
             });
  routes.add("POST", QStringLiteral("/api/sync/favorites"), Access::signedIn,
             [c](const ApiRequest& request) { return uploadFavourites(*c, request); });
  routes.add("POST", QStringLiteral("/api/sync/favorites/item"), Access::signedIn,
             [c](const ApiRequest& request) { return addFavourite(*c, request); });
  routes.add("DELETE", QStringLiteral("/api/sync/favorites/item"), Access::signedIn,
             [c](const ApiRequest& request) {
               const auto body = request.body();
               if (!body) return api_reply::invalid(QStringLiteral("缺少视频编号"));
               return refusedOr(c->sync().removeFavourite(request.userId(), *body));
             });
  routes.add("GET", QStringLiteral("/api/sync/watch_statistics"), Access::signedIn,
             [c](const ApiRequest& request) { return ok(c->sync().statistics(request.userId())); });
  routes.add("POST", QStringLiteral("/api/sync/watch_statistics"), Access::signedIn,
             [c](const ApiRequest& request) {
               const auto body = request.body();
               if (!body) return api_reply::invalid(QStringLiteral("统计数据格式错误"));
               return refusedOr(c->sync().mergeStatistics(request.userId(), *body));
             });
}

}  // namespace vorn::testing::catalogue_endpoints
