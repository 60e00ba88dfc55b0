#include "support/fake_service.h"

#include <QHostAddress>
#include <QHttpServerResponse>
#include <QJsonObject>

namespace vorn::testing {

FakeService::FakeService() : server_(std::make_unique<QHttpServer>()) {}

FakeService::~FakeService() = default;

bool FakeService::listen(quint16 port) {
  const int bound = server_->listen(QHostAddress::LocalHost, port);
  if (bound <= 0) return false;
  port_ = static_cast<quint16>(bound);
  return true;
}

QString FakeService::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void FakeService::installDemoRoutes() {
  server_->route("/api/health", QHttpServerRequest::Method::Get, [] {
    return QHttpServerResponse(QJsonObject{{"status", "ok"}});
  });
}

}  // namespace vorn::testing
