#include "support/notification_socket_peer.h"

#include <QCryptographicHash>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QWebSocket>

#include "support/catalogue/account_store.h"
#include "support/catalogue/service_catalogue.h"
#include "support/fake_service.h"

namespace vorn::testing {

namespace {

using Json = vorn::Json;

// The raw value of "token" in a request target.
QString rawToken(const QByteArray& target) {
  const qsizetype query = target.indexOf('?');
  if (query < 0) return {};
  for (const QByteArray& pair : target.mid(query + 1).split('&')) {
    if (pair.startsWith("token=")) return QString::fromUtf8(pair.mid(6));
  }
  return {};
}

QString frameText(const QString& type, const Json& data) {
  Json frame = Json::object();
  frame["type"] = type.toStdString();
  frame["data"] = data;
  return QString::fromStdString(frame.dump());
}

FakeReply refusal(int status, const char* message) {
  return FakeReply::json({{"code", status}, {"msg", message}}, status);
}

}  // namespace

NotificationSocketPeer::NotificationSocketPeer(FakeService& service, ServiceCatalogue& catalogue,
                                               QObject* parent)
    : QObject(parent),
      service_(&service),
      catalogue_(catalogue),
      server_(QStringLiteral("vorn-fake-notifications"), QWebSocketServer::NonSecureMode) {
  connect(&server_, &QWebSocketServer::newConnection, this, &NotificationSocketPeer::accept);
  service.setUpgradeHandler(
      path(), [this](QTcpSocket* socket, const RecordedRequest& head) -> std::optional<FakeReply> {
        ++handshakes_;
        tokens_.append(rawToken(head.target));
        if (refusals_ > 0) {
          --refusals_;
          return refusal(503, "服务暂不可用");
        }
        if (holds_ > 0) {
          --holds_;
          socket->setParent(this);  // open and unanswered until the client gives up
          return std::nullopt;
        }
        if (unreadFloods_ > 0) {
          --unreadFloods_;
          startUnreadFlood(socket, head);
          return std::nullopt;
        }
        const QString token =
            head.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        if (catalogue_.accounts().checkAccessToken(token).state != TokenState::valid) {
          return refusal(401, "令牌无效");
        }
        server_.handleConnection(socket);
        return std::nullopt;
      });
  catalogue_.events().setListener([this](qint64 userId, const QString& type, const Json& data) {
    sendToUser(userId, frameText(type, data));
  });
}

NotificationSocketPeer::~NotificationSocketPeer() {
  catalogue_.events().setListener(nullptr);
  if (service_) service_->setUpgradeHandler(path(), nullptr);
  for (const auto& [socket, user] : sockets_) {
    socket->disconnect(this);
    socket->abort();
  }
}

void NotificationSocketPeer::accept() {
  while (QWebSocket* socket = server_.nextPendingConnection()) {
    const QString token =
        QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    const TokenCheck check = catalogue_.accounts().checkAccessToken(token);
    socket->setParent(this);
    sockets_[socket] = check.account != nullptr ? check.account->id : 0;
    ++socketsOpened_;
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& text) { onFrame(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
      sockets_.erase(socket);
      socket->deleteLater();
    });
    emit socketOpened();
  }
}

void NotificationSocketPeer::onFrame(QWebSocket* socket, const QString& text) {
  frames_.append(text);
  const Json frame = Json::parse(text.toStdString(), nullptr, false);
  if (!silent_ && frame.is_object() && frame.value("type", Json()) == Json("ping")) {
    socket->sendTextMessage(QStringLiteral(R"({"type":"pong"})"));
  }
  emit frameReceived(text);
}

int NotificationSocketPeer::pingsReceived() const {
  int pings = 0;
  for (const QString& frame : frames_) {
    const Json parsed = Json::parse(frame.toStdString(), nullptr, false);
    if (parsed.is_object() && parsed.value("type", Json()) == Json("ping")) ++pings;
  }
  return pings;
}

void NotificationSocketPeer::push(const QString& type, const Json& data) {
  pushRaw(frameText(type, data));
}

void NotificationSocketPeer::pushRaw(const QString& text) {
  for (const auto& [socket, user] : sockets_) socket->sendTextMessage(text);
}

void NotificationSocketPeer::floodPings(int count) {
  const QByteArray payload(100, 'p');
  for (const auto& [socket, user] : sockets_) {
    for (int i = 0; i < count; ++i) socket->ping(payload);
  }
}

void NotificationSocketPeer::startUnreadFlood(QTcpSocket* socket, const RecordedRequest& head) {
  socket->setParent(this);
  socket->setReadBufferSize(1);  // what the client sends stays in its own buffers
  const QByteArray accept =
      QCryptographicHash::hash(head.header("Sec-WebSocket-Key") +
                                   "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                               QCryptographicHash::Sha1)
          .toBase64();
  socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                accept + "\r\n\r\n");
  connect(socket, &QTcpSocket::disconnected, this, [this] { unreadFloodEnded_ = true; });
  connect(socket, &QTcpSocket::errorOccurred, this, [this] { unreadFloodEnded_ = true; });
  writeUnreadFlood(socket);
}

// 64 KiB of empty pings per turn of the event loop, each written once the one
// before has left.
void NotificationSocketPeer::writeUnreadFlood(QTcpSocket* socket) {
  constexpr qint64 kTurnBytes = 64 * 1024;
  constexpr qint64 kMostBytes = 256LL * 1024 * 1024;
  if (unreadFloodEnded_ || socket->state() != QAbstractSocket::ConnectedState ||
      unreadFloodBytes_ >= kMostBytes) {
    return;
  }
  if (socket->bytesToWrite() < kTurnBytes) {
    QByteArray pings;
    for (qint64 i = 0; i < kTurnBytes / 2; ++i) pings.append("\x89\x00", 2);
    socket->write(pings);
    unreadFloodBytes_ += pings.size();
  }
  QTimer::singleShot(0, socket, [this, socket] { writeUnreadFlood(socket); });
}

void NotificationSocketPeer::dropAll() {
  const auto open = sockets_;
  for (const auto& [socket, user] : open) socket->abort();
}

void NotificationSocketPeer::sendToUser(qint64 userId, const QString& text) {
  for (const auto& [socket, user] : sockets_) {
    if (user == userId) socket->sendTextMessage(text);
  }
}

}  // namespace vorn::testing
