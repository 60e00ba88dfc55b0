#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QSslConfiguration;
class QTcpServer;

namespace vorn::testing {

struct RecordedRequest;
struct WireReply;

// An HTTP/1.1 file server on 127.0.0.1 for media tests. It serves byte
// ranges, can require header values, and can stall or fail a file at a byte
// offset. Every response closes its connection.
class MediaHttpServer : public QObject {
  Q_OBJECT

 public:
  struct Request {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
  };

  explicit MediaHttpServer(QObject* parent = nullptr);
  // Serves https with this certificate and key; requests arrive only after a handshake the
  // client accepted.
  explicit MediaHttpServer(const QSslConfiguration& tls, QObject* parent = nullptr);
  ~MediaHttpServer() override;

  quint16 port() const;
  // "http://127.0.0.1:<port>" (or "https://…") followed by `path`.
  QString url(const QString& path) const;

  void addFile(const QString& path, const QString& filePath,
               const QByteArray& contentType = "video/mp4");
  // Requests without this exact header value get 403.
  void requireHeader(const QByteArray& name, const QByteArray& value);
  // Sends the file up to `offset`, then keeps the connection open silently.
  void stallAt(const QString& path, qint64 offset);
  // Sends the file up to `offset`, then drops the connection.
  void failAt(const QString& path, qint64 offset);
  // Answers every request for `path` with this status and no body.
  void setStatus(const QString& path, int status);

  QList<Request> requests() const { return requests_; }

 private:
  struct File {
    QString filePath;
    QByteArray contentType;
    qint64 stallAt = -1;
    qint64 failAt = -1;
    int status = 0;
  };

  void listen();
  void onConnection();
  WireReply answer(const RecordedRequest& recorded);
  WireReply respond(const Request& request) const;

  QTcpServer* server_;
  bool tls_ = false;
  QMap<QString, File> files_;
  QMap<QByteArray, QByteArray> requiredHeaders_;
  QList<Request> requests_;
};

}  // namespace vorn::testing
