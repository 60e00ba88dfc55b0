#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <chrono>
#include <functional>
#include <map>
#include <vector>

namespace vorn::testing {

struct RecordedRequest;
struct WireReply;

// A request as the server read it off the wire.
struct ReceivedRequest {
  QByteArray method;
  QByteArray target;  // path and query exactly as sent
  QByteArray path;    // the target without its query
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;

  // The first value of a header (name in any letter case); empty when absent.
  QByteArray header(const QByteArray& name) const;
};

// What the server answers and how it misbehaves while doing so.
struct ScriptedReply {
  int status = 200;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // Wait this long before the status line.
  std::chrono::milliseconds headDelay{0};
  // Announce this "Content-Length" instead of the body's size.
  qint64 declaredLength = -1;
  // Send no "Content-Length": the body ends when the connection closes.
  bool withoutLength = false;
  // Send only this many body bytes, then stay silent with the connection open.
  qsizetype stallAfter = -1;
  // Start the body over each time it has been sent, without a length: it never ends.
  bool endless = false;
  // Send the body in pieces of this size, `chunkInterval` apart.
  qsizetype chunkSize = 0;
  std::chrono::milliseconds chunkInterval{0};

  static ScriptedReply json(const QByteArray& text, int status = 200);
};

// An HTTP/1.1 server on 127.0.0.1 for the client's tests, scripted per path. Every reply closes
// its connection. Unknown paths get 404.
class ScriptedHttpServer : public QObject {
  Q_OBJECT

 public:
  enum class Mode {
    normal,
    // The listening socket's queue is full and nothing is accepted: connection attempts hang
    // (their SYNs are dropped) until the client gives up.
    neverConnect,
    // Connections are accepted but no request byte is read beyond a small buffer, so a large
    // request body stalls in the client.
    neverRead,
  };

  explicit ScriptedHttpServer(Mode mode = Mode::normal);
  ~ScriptedHttpServer() override;

  quint16 port() const { return port_; }
  QString baseUrl() const;

  void on(const QByteArray& path, ScriptedReply reply);
  void on(const QByteArray& path, std::function<ScriptedReply(const ReceivedRequest&)> handler);

  const std::vector<ReceivedRequest>& requests() const { return requests_; }
  int connectionCount() const { return connectionCount_; }

 private:
  void onNewConnection();
  WireReply answer(const RecordedRequest& recorded);
  void fillBacklog();

  Mode mode_;
  QTcpServer server_;
  quint16 port_ = 0;
  int listenerFd_ = -1;
  std::vector<int> fillerFds_;
  std::map<QByteArray, std::function<ScriptedReply(const ReceivedRequest&)>> handlers_;
  std::vector<ReceivedRequest> requests_;
  int connectionCount_ = 0;
};

}  // namespace vorn::testing
