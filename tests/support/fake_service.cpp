#include "support/fake_service.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <exception>
#include <memory>
#include <stdexcept>

#include "support/http_connection.h"

namespace vorn::testing {
namespace {

const QString kConfigPath = QStringLiteral("/zelk.json");
const QString kHealthPath = QStringLiteral("/api/health");

// The scripted reply as sent: with its length, and without a body where the
// request or the status has none.
WireReply onWire(const RecordedRequest& request, const FakeReply& reply) {
  WireReply wire;
  wire.status = reply.status;
  wire.headers = reply.headers;
  wire.delay = reply.delay;
  wire.bodyDelay = reply.bodyDelay;
  wire.dropConnection = reply.dropConnection;
  wire.pieceSize = reply.pieceSize;
  wire.pieceInterval = reply.pieceInterval;
  wire.endless = reply.endless;
  wire.gate = reply.gate;
  if (reply.cutAfter >= 0) {
    wire.cutAfter = reply.cutAfter;
    wire.afterCut = WireReply::AfterCut::close;
  }
  const bool hasBody = WireReply::statusHasBody(reply.status);
  if (hasBody && reply.undeclaredLength) {
    // Without a length the body ends when the connection closes.
    if (!wire.hasHeader("Connection")) wire.headers.append({QByteArray("Connection"), QByteArray("close")});
  } else if (hasBody && !wire.hasHeader("Content-Length")) {
    wire.headers.append({"Content-Length", QByteArray::number(reply.body.size())});
  }
  if (hasBody && request.method != "HEAD") wire.body = reply.body;
  return wire;
}

}  // namespace

FakeService::FakeService(ServiceSettings settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
  connect(&server_, &QTcpServer::newConnection, this, &FakeService::acceptConnections);
  fallback_ = [](const RecordedRequest&) { return FakeReply::text("not found\n", 404); };
  serveConfigDocumentAt(kConfigPath);
  setHealthReply(healthReply(Health::ok));
}

FakeService::~FakeService() {
  // Connections call back into this service; end them while it is whole.
  qDeleteAll(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly));
}

bool FakeService::listen(quint16 port) {
  if (!server_.listen(QHostAddress::LocalHost, port)) return false;
  port_ = server_.serverPort();
  return true;
}

QString FakeService::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

QString FakeService::url(const QString& pathAndQuery) const { return baseUrl() + pathAndQuery; }

void FakeService::setHandler(const QByteArray& method, const QString& path, Handler handler) {
  routes_[{method, path}] = std::move(handler);
}

void FakeService::setReply(const QByteArray& method, const QString& path, const FakeReply& reply) {
  setHandler(method, path, [reply](const RecordedRequest&) { return reply; });
}

void FakeService::removeRoute(const QByteArray& method, const QString& path) {
  routes_.erase({method, path});
}

void FakeService::setFallback(Handler handler) { fallback_ = std::move(handler); }

QList<RecordedRequest> FakeService::requestsTo(const QString& path) const {
  QList<RecordedRequest> matching;
  for (const RecordedRequest& request : requests_) {
    if (request.path == path) matching.append(request);
  }
  return matching;
}

vorn::Json& FakeService::configDocument() {
  if (!configDocument_) {
    if (port_ == 0) throw std::logic_error("FakeService: listen() before using the document");
    configDocument_ = config_document::makeDocument({baseUrl()});
  }
  return *configDocument_;
}

void FakeService::setConfigDocument(vorn::Json document) {
  configDocument_ = std::move(document);
}

void FakeService::serveConfigDocumentAt(const QString& path) {
  setHandler("GET", path,
             [this](const RecordedRequest&) { return FakeReply::text(encryptedConfigDocument()); });
}

QByteArray FakeService::encryptedConfigDocument() {
  return encryptConfigText(QByteArray::fromStdString(configDocument().dump()));
}

QByteArray FakeService::encryptConfigText(const QByteArray& plaintext) const {
  return config_document::encrypt(settings_, plaintext, configEncoding_);
}

FakeReply FakeService::healthReply(Health health) {
  switch (health) {
    case Health::ok:
      return FakeReply::json({{"status", "ok"}});
    case Health::okUpperCase:
      return FakeReply::json({{"status", "OK"}});
    case Health::statusNotText:
      return FakeReply::json({{"status", true}});
    case Health::missingStatus:
      return FakeReply::json(vorn::Json::object());
    case Health::notJson:
      return FakeReply::text("ok");
    case Health::noContent:
      return FakeReply::empty(204);
    case Health::serverError:
      return FakeReply::json({{"status", "ok"}}, 503);
  }
  return FakeReply::empty(500);
}

void FakeService::setHealthReply(const FakeReply& reply) { setReply("GET", kHealthPath, reply); }

void FakeService::setUpgradeHandler(const QString& path, UpgradeHandler handler) {
  if (handler) {
    upgrades_[path] = std::move(handler);
  } else {
    upgrades_.erase(path);
  }
}

void FakeService::acceptConnections() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    if (upgrades_.empty()) {
      serveHttp(socket);
    } else {
      inspect(socket);
    }
  }
}

void FakeService::serveHttp(QTcpSocket* socket) {
  new HttpConnection(
      socket, HttpConnection::Requests::keepAlive,
      [this](const RecordedRequest& request) { return onWire(request, dispatch(request)); }, this);
}

void FakeService::inspect(QTcpSocket* socket) {
  socket->setParent(this);
  struct Waiting {
    QMetaObject::Connection data;
    QMetaObject::Connection end;
  };
  auto waiting = std::make_shared<Waiting>();
  const auto look = [this, socket, waiting] {
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    const std::optional<QByteArray> head = HttpConnection::headOf(bytes);
    if (!head && bytes.size() <= HttpConnection::kMaxHeadSize) return;  // more to come
    QObject::disconnect(waiting->data);
    QObject::disconnect(waiting->end);
    if (head && takeUpgrade(socket, *head)) return;
    serveHttp(socket);
  };
  waiting->data = connect(socket, &QTcpSocket::readyRead, this, look);
  waiting->end = connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
  look();
}

bool FakeService::takeUpgrade(QTcpSocket* socket, const QByteArray& head) {
  RecordedRequest request;
  if (!HttpConnection::parseHead(head, request)) return false;
  if (request.header("Upgrade").toLower() != "websocket") return false;
  const auto upgrade = upgrades_.find(request.path);
  if (upgrade == upgrades_.end()) return false;
  requests_.append(request);
  emit requestReceived(request);
  const UpgradeHandler handler = upgrade->second;
  const std::optional<FakeReply> refusal = handler(socket, request);
  if (!refusal) return true;
  new HttpConnection(
      socket, HttpConnection::Requests::onePerConnection,
      [refusal](const RecordedRequest& refused) { return onWire(refused, *refusal); }, this);
  return true;
}

FakeReply FakeService::dispatch(const RecordedRequest& request) {
  requests_.append(request);
  emit requestReceived(request);
  auto route = routes_.find({request.method, request.path});
  // HEAD is answered like GET; the connection leaves the body out.
  if (route == routes_.end() && request.method == "HEAD")
    route = routes_.find({"GET", request.path});
  if (route == routes_.end()) route = routes_.find({"*", request.path});
  // A copy: the handler may replace its own route while it runs.
  const Handler handler = route != routes_.end() ? route->second : fallback_;
  try {
    return handler(request);
  } catch (const std::exception& error) {
    return FakeReply::text(QByteArray("handler failed: ") + error.what() + '\n', 500);
  }
}

}  // namespace vorn::testing
