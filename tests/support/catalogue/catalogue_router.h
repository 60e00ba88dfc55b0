#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrlQuery>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "support/catalogue/route_table.h"
#include "support/fake_reply.h"
#include "support/recorded_request.h"
#include "support/reply_gate.h"
#include "support/service_settings.h"

namespace vorn::testing {

class FakeService;
class ServiceCatalogue;

// Answers the service's API endpoints from a ServiceCatalogue with realistic
// replies: {"code", "msg", "data"}, the 401 body codes of the token rules,
// 404 and 422 refusals. It works on plain requests; the sealed transport
// opens an envelope and hands its method, path, query, headers and body to
// handle(), and seals what comes back.
//
// Tests script it per endpoint with setOverride(), which answers instead of
// the catalogue until cleared.
class CatalogueRouter {
 public:
  using Handler = std::function<FakeReply(const RecordedRequest&)>;
  using Headers = QList<std::pair<QByteArray, QByteArray>>;

  explicit CatalogueRouter(ServiceCatalogue& catalogue,
                           ServiceSettings settings = ServiceSettings::development());

  FakeReply handle(const QByteArray& method, const QString& path, const QUrlQuery& query,
                   const Headers& headers, const QByteArray& body);
  FakeReply handle(const RecordedRequest& request);

  // The method may be "*"; the path is a concrete path or a route pattern
  // such as "/api/videos/{id}".
  void setOverride(const QByteArray& method, const QString& path, Handler handler);
  void setOverride(const QByteArray& method, const QString& path, const FakeReply& reply);
  void clearOverride(const QByteArray& method, const QString& path);
  void clearOverrides() { overrides_.clear(); }

  // Replies of the route wait this long before they are sent (a slow
  // endpoint); the request itself is handled at once. Zero clears it.
  void setDelay(const QByteArray& method, const QString& path, std::chrono::milliseconds delay);
  // Replies of the route are held back until the returned gate opens (or
  // release() opens it and ends the hold); requests are handled at once.
  std::shared_ptr<ReplyGate> hold(const QByteArray& method, const QString& path);
  // The route's later replies are held on a gate of their own: replies held
  // already keep waiting on theirs, so that two requests of one route can be
  // answered in the order a test chooses.
  std::shared_ptr<ReplyGate> holdAnew(const QByteArray& method, const QString& path);
  void release(const QByteArray& method, const QString& path);

  // Serves the endpoints that never travel sealed ("/api/pc/meta",
  // "/api/app/meta", "/api/version", "/api/danmaku") and the service's web
  // pages (custom pages, the QR confirmation page) on the fake service.
  void installPlainRoutes(FakeService& service);
  // The paths installPlainRoutes() serves.
  QStringList plainPaths() const;

  const RouteTable& routes() const { return routes_; }
  ServiceCatalogue& catalogue() { return catalogue_; }
  const ServiceSettings& settings() const { return settings_; }

 private:
  FakeReply dispatch(const RecordedRequest& request);

  ServiceCatalogue& catalogue_;
  ServiceSettings settings_;
  RouteTable routes_;
  std::map<std::pair<QByteArray, QString>, Handler> overrides_;
  std::map<std::pair<QByteArray, QString>, std::chrono::milliseconds> delays_;
  std::map<std::pair<QByteArray, QString>, std::shared_ptr<ReplyGate>> holds_;
};

}  // namespace vorn::testing
