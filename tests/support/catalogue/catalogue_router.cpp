#include "support/catalogue/catalogue_router.h"

#include <algorithm>
#include <exception>

#include "support/catalogue/account_store.h"
#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_endpoints.h"
#include "support/catalogue/service_catalogue.h"
#include "support/fake_service.h"

namespace vorn::testing {
namespace {

// The token of an "Authorization" header: missing, malformed (not a bearer
// token) or the token text.
struct Presented {
  bool present = false;
  QString token;
};

Presented presentedToken(const RecordedRequest& request) {
  if (!request.hasHeader("Authorization")) return {};
  const QString value = QString::fromUtf8(request.header("Authorization")).trimmed();
  if (!value.startsWith(QStringLiteral("bearer "), Qt::CaseInsensitive)) return {true, QString()};
  return {true, value.mid(7).trimmed()};
}

}  // namespace

CatalogueRouter::CatalogueRouter(ServiceCatalogue& catalogue, ServiceSettings settings)
    : catalogue_(catalogue), settings_(std::move(settings)) {
  catalogue_endpoints::addContent(routes_, catalogue_);
  catalogue_endpoints::addAccount(routes_, catalogue_);
  catalogue_endpoints::addService(routes_, catalogue_, settings_);
  catalogue_endpoints::addSync(routes_, catalogue_);
}

FakeReply CatalogueRouter::handle(const QByteArray& method, const QString& path,
                                  const QUrlQuery& query, const Headers& headers,
                                  const QByteArray& body) {
  RecordedRequest request;
  request.method = method.toUpper();
  request.path = path;
  request.query = query;
  request.headers = headers;
  request.body = body;
  request.target = path.toUtf8();
  if (!query.isEmpty()) request.target += '?' + query.toString(QUrl::FullyEncoded).toUtf8();
  return handle(request);
}

FakeReply CatalogueRouter::handle(const RecordedRequest& request) {
  FakeReply reply;
  try {
    reply = dispatch(request);
  } catch (const std::exception&) {
    reply = api_reply::failure(500, 500, QStringLiteral("服务器内部错误"));
  }
  for (const auto& [key, delay] : delays_) {
    const auto& [method, pattern] = key;
    if ((method == "*" || method == request.method) && RouteTable::fits(pattern, request.path)) {
      reply.delay = std::max(reply.delay, delay);
    }
  }
  for (const auto& [key, gate] : holds_) {
    const auto& [method, pattern] = key;
    if ((method == "*" || method == request.method) && RouteTable::fits(pattern, request.path)) {
      reply.gate = gate;
    }
  }
  return reply;
}

std::shared_ptr<ReplyGate> CatalogueRouter::hold(const QByteArray& method, const QString& path) {
  std::shared_ptr<ReplyGate>& gate = holds_[{method.toUpper(), path}];
  if (!gate || gate->isOpen()) gate = std::make_shared<ReplyGate>();
  return gate;
}

std::shared_ptr<ReplyGate> CatalogueRouter::holdAnew(const QByteArray& method, const QString& path) {
  std::shared_ptr<ReplyGate>& gate = holds_[{method.toUpper(), path}];
  gate = std::make_shared<ReplyGate>();
  return gate;
}

void CatalogueRouter::release(const QByteArray& method, const QString& path) {
  const auto found = holds_.find({method.toUpper(), path});
  if (found == holds_.end()) return;
  const std::shared_ptr<ReplyGate> gate = found->second;
  holds_.erase(found);
  gate->open();
}

void CatalogueRouter::setDelay(const QByteArray& method, const QString& path,
                               std::chrono::milliseconds delay) {
  if (delay.count() <= 0) {
    delays_.erase({method.toUpper(), path});
  } else {
    delays_[{method.toUpper(), path}] = delay;
  }
}

FakeReply CatalogueRouter::dispatch(const RecordedRequest& request) {
  for (const auto& [key, handler] : overrides_) {
    const auto& [method, pattern] = key;
    const bool methodFits =
        method == "*" || method == request.method || (request.method == "HEAD" && method == "GET");
    if (methodFits && RouteTable::fits(pattern, request.path)) {
      // A copy: the handler may clear or replace its own override while it runs.
      const Handler running = handler;
      return running(request);
    }
  }

  const RouteTable::Match match = routes_.match(request.method, request.path);
  if (!match.route) {
    return match.pathKnown ? api_reply::badMethod()
                           : api_reply::notFound(QStringLiteral("接口不存在"));
  }

  ApiRequest apiRequest{request, match.params, nullptr};
  if (match.route->access != Access::open) {
    const Presented presented = presentedToken(request);
    if (presented.present) {
      const TokenCheck check = presented.token.isEmpty()
                                   ? TokenCheck{TokenState::malformed, nullptr}
                                   : catalogue_.accounts().checkAccessToken(presented.token);
      if (check.state != TokenState::valid) return api_reply::tokenRefusal(check.state);
      apiRequest.user = catalogue_.accounts().account(check.account->id);
    } else if (match.route->access == Access::signedIn) {
      return api_reply::notSignedIn();
    }
  }
  return match.route->handler(apiRequest);
}

void CatalogueRouter::setOverride(const QByteArray& method, const QString& path, Handler handler) {
  overrides_[{method.toUpper(), path}] = std::move(handler);
}

void CatalogueRouter::setOverride(const QByteArray& method, const QString& path,
                                  const FakeReply& reply) {
  setOverride(method, path, [reply](const RecordedRequest&) { return reply; });
}

void CatalogueRouter::clearOverride(const QByteArray& method, const QString& path) {
  overrides_.erase({method.toUpper(), path});
}

QStringList CatalogueRouter::plainPaths() const {
  QStringList paths = {QStringLiteral("/api/pc/meta"), QStringLiteral("/api/app/meta"),
                       QStringLiteral("/api/version"), QStringLiteral("/api/danmaku"),
                       QStringLiteral("/qr/confirm")};
  for (const auto& [name, html] : catalogue_.pages().items()) {
    paths.append(QStringLiteral("/pages/%1.html").arg(QString::fromStdString(name)));
  }
  return paths;
}

void CatalogueRouter::installPlainRoutes(FakeService& service) {
  for (const QString& path : plainPaths()) {
    service.setHandler("*", path,
                       [this](const RecordedRequest& request) { return handle(request); });
  }
}

}  // namespace vorn::testing
