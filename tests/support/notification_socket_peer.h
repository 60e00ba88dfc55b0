#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWebSocketServer>
#include <map>

#include "platform/core/json.h"

class QTcpSocket;
class QWebSocket;

namespace vorn::testing {

struct RecordedRequest;
class FakeService;
class ServiceCatalogue;

// The service's notification socket on the fake service's own host and port,
// "/ws/notifications?token=<access token>", served by a real
// QWebSocketServer:
//   - a handshake whose token the catalogue does not take as a valid access
//     token is refused with 401 before any socket exists;
//   - what the catalogue announces for a user (ServiceEvents) goes to that
//     user's sockets as {"type", "data"};
//   - {"type": "ping"} is answered with {"type": "pong"}.
// Tests push frames, drop the sockets, refuse handshakes and count what
// happened. Misbehaving peers on demand: handshakes taken and never answered,
// sockets that stop answering pings, and floods of WebSocket pings (answered
// by a peer that reads its pongs, or written without end by one that reads
// nothing).
class NotificationSocketPeer : public QObject {
  Q_OBJECT

 public:
  static QString path() { return QStringLiteral("/ws/notifications"); }

  // Installs itself on the service and listens to the catalogue's events
  // until destroyed. Both must outlive it.
  NotificationSocketPeer(FakeService& service, ServiceCatalogue& catalogue,
                         QObject* parent = nullptr);
  ~NotificationSocketPeer() override;

  // To every open socket: {"type", "data"}, or the text as it is.
  void push(const QString& type, const vorn::Json& data = vorn::Json::object());
  void pushRaw(const QString& text);
  // Ends every open socket at once, without a closing handshake.
  void dropAll();
  // The next handshakes are refused with 503, whatever their token.
  void refuseNextHandshakes(int count) { refusals_ = count; }
  // The next handshakes are read and never answered; the connection stays open.
  void holdNextHandshakes(int count) { holds_ = count; }
  // Sockets answer {"type": "ping"} with nothing at all.
  void setSilent(bool silent) { silent_ = silent; }
  // `count` WebSocket pings with 100 bytes of payload each to every open socket, at once.
  void floodPings(int count);
  // The next handshake is answered by hand, and then empty WebSocket pings are
  // written without end, nothing read, until the client goes (or, as a bound
  // for the test, 256 MiB went out).
  void floodNextSocketWithoutReading() { unreadFloods_ = 1; }
  // Bytes of pings that flood wrote, and whether the client has closed it.
  qint64 unreadFloodBytes() const { return unreadFloodBytes_; }
  bool unreadFloodEnded() const { return unreadFloodEnded_; }

  // Upgrade requests received, refused ones included.
  int handshakes() const { return handshakes_; }
  // Sockets accepted so far, and those still open.
  int socketsOpened() const { return socketsOpened_; }
  int openSockets() const { return static_cast<int>(sockets_.size()); }
  // Text frames the clients sent, in order.
  const QStringList& receivedFrames() const { return frames_; }
  int pingsReceived() const;
  // The "token" of each handshake exactly as it arrived (not decoded).
  const QStringList& presentedTokens() const { return tokens_; }

 signals:
  void socketOpened();
  void frameReceived(const QString& text);

 private:
  void accept();
  void onFrame(QWebSocket* socket, const QString& text);
  void sendToUser(qint64 userId, const QString& text);
  void startUnreadFlood(QTcpSocket* socket, const RecordedRequest& head);
  void writeUnreadFlood(QTcpSocket* socket);

  QPointer<FakeService> service_;
  ServiceCatalogue& catalogue_;
  QWebSocketServer server_;
  // The open sockets and whose they are.
  std::map<QWebSocket*, qint64> sockets_;
  int refusals_ = 0;
  int holds_ = 0;
  int unreadFloods_ = 0;
  bool silent_ = false;
  qint64 unreadFloodBytes_ = 0;
  bool unreadFloodEnded_ = false;
  int handshakes_ = 0;
  int socketsOpened_ = 0;
  QStringList frames_;
  QStringList tokens_;
};

}  // namespace vorn::testing
