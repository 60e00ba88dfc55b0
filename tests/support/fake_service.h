#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>
#include <map>
#include "platform/core/json.h"
#include <optional>
#include <utility>

#include "support/config_document.h"
#include "support/fake_reply.h"
#include "support/recorded_request.h"
#include "support/service_settings.h"

namespace vorn::testing {

// An in-process HTTP/1.1 service on 127.0.0.1 that speaks the client's
// protocol. Runs on the thread that creates it, so a test drives the client
// and this service on one event loop (QCoro::waitFor).
//
// Every request is recorded, then answered by the handler of its method and
// decoded path (HEAD falls back to GET), else by the handler of any method
// ("*") for the path, else by the fallback (404). Out of the box it serves the encrypted
// configuration document at "/zelk.json" (base_urls pointing back here) and GET
// "/api/health" with {"status":"ok"}.
class FakeService : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<FakeReply(const RecordedRequest&)>;
  // Takes a connection that asks to upgrade to a WebSocket, with the request
  // still unread on the socket (the head is given parsed), and gives none;
  // or refuses it with a reply, which is sent over HTTP before the
  // connection closes.
  using UpgradeHandler =
      std::function<std::optional<FakeReply>(QTcpSocket* socket, const RecordedRequest& head)>;

  // What a health check can meet, for setHealthReply(healthReply(...)); add
  // withDelay() for a slow one.
  enum class Health {
    ok,             // 200 {"status":"ok"}
    okUpperCase,    // 200 {"status":"OK"}
    statusNotText,  // 200 {"status":true}
    missingStatus,  // 200 {}
    notJson,        // 200 text "ok"
    noContent,      // 204
    serverError,    // 503 {"status":"ok"}
  };

  explicit FakeService(ServiceSettings settings = ServiceSettings::development(),
                       QObject* parent = nullptr);
  ~FakeService() override;

  // Listens on 127.0.0.1; port 0 picks a free one.
  bool listen(quint16 port = 0);
  quint16 port() const { return port_; }
  QString baseUrl() const;
  QString url(const QString& pathAndQuery) const;
  const ServiceSettings& settings() const { return settings_; }

  // Scripting. Method "*" answers any method of the path.
  void setHandler(const QByteArray& method, const QString& path, Handler handler);
  void setReply(const QByteArray& method, const QString& path, const FakeReply& reply);
  void removeRoute(const QByteArray& method, const QString& path);
  void setFallback(Handler handler);
  // Requests with "Upgrade: websocket" for the decoded path go to the
  // handler (recorded like every request); an empty handler removes it.
  void setUpgradeHandler(const QString& path, UpgradeHandler handler);

  // Recording.
  const QList<RecordedRequest>& requests() const { return requests_; }
  QList<RecordedRequest> requestsTo(const QString& path) const;
  void clearRequests() { requests_.clear(); }

  // The configuration document. Built on first use (after listen()) with this
  // service as the only base URL; changes apply to the next fetch.
  vorn::Json& configDocument();
  void setConfigDocument(vorn::Json document);
  void setConfigEncoding(config_document::Encoding encoding) { configEncoding_ = encoding; }
  config_document::Encoding configEncoding() const { return configEncoding_; }
  // Serves the document at one more path (besides "/zelk.json").
  void serveConfigDocumentAt(const QString& path);
  QString configUrl() const { return url(QStringLiteral("/zelk.json")); }
  // The current document, encrypted in the current encoding, as served.
  QByteArray encryptedConfigDocument();
  QByteArray encryptConfigText(const QByteArray& plaintext) const;

  // Health check.
  static FakeReply healthReply(Health health);
  void setHealthReply(const FakeReply& reply);

 signals:
  void requestReceived(const vorn::testing::RecordedRequest& request);

 private:
  FakeReply dispatch(const RecordedRequest& request);
  void acceptConnections();
  // Waits for the request head without reading it, then hands the connection
  // to an upgrade handler or to the HTTP side.
  void inspect(QTcpSocket* socket);
  bool takeUpgrade(QTcpSocket* socket, const QByteArray& head);
  void serveHttp(QTcpSocket* socket);

  ServiceSettings settings_;
  QTcpServer server_;
  quint16 port_ = 0;
  std::map<std::pair<QByteArray, QString>, Handler> routes_;
  Handler fallback_;
  std::map<QString, UpgradeHandler> upgrades_;
  QList<RecordedRequest> requests_;
  std::optional<vorn::Json> configDocument_;
  config_document::Encoding configEncoding_ = config_document::Encoding::base64;
};

}  // namespace vorn::testing
