#include "support/media/media_http_server.h"

#include <QFile>
#include <QRegularExpression>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <algorithm>

#include "support/http_connection.h"

namespace vorn::testing {
namespace {

WireReply statusReply(int status) {
  WireReply reply;
  reply.status = status;
  reply.headers = {{"Content-Length", "0"}, {"Connection", "close"}};
  return reply;
}

}  // namespace

MediaHttpServer::MediaHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
  listen();
}

MediaHttpServer::MediaHttpServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent), tls_(true) {
  auto* server = new QSslServer(this);
  server->setSslConfiguration(tls);
  server_ = server;
  listen();
}

void MediaHttpServer::listen() {
  if (!server_->listen(QHostAddress::LocalHost, 0)) qFatal("media server cannot listen");
  // A TLS connection is pending only once its handshake is done.
  if (tls_) {
    connect(server_, &QTcpServer::pendingConnectionAvailable, this, &MediaHttpServer::onConnection);
  } else {
    connect(server_, &QTcpServer::newConnection, this, &MediaHttpServer::onConnection);
  }
}

MediaHttpServer::~MediaHttpServer() {
  // Connections call back into this server; end them while it is whole.
  qDeleteAll(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly));
}

quint16 MediaHttpServer::port() const { return server_->serverPort(); }

QString MediaHttpServer::url(const QString& path) const {
  return QStringLiteral("%1://127.0.0.1:%2%3")
      .arg(tls_ ? QStringLiteral("https") : QStringLiteral("http"))
      .arg(port())
      .arg(path);
}

void MediaHttpServer::addFile(const QString& path, const QString& filePath,
                              const QByteArray& contentType) {
  files_[path] = File{filePath, contentType};
}

void MediaHttpServer::requireHeader(const QByteArray& name, const QByteArray& value) {
  requiredHeaders_[name.toLower()] = value;
}

void MediaHttpServer::stallAt(const QString& path, qint64 offset) { files_[path].stallAt = offset; }

void MediaHttpServer::failAt(const QString& path, qint64 offset) { files_[path].failAt = offset; }

void MediaHttpServer::setStatus(const QString& path, int status) { files_[path].status = status; }

void MediaHttpServer::onConnection() {
  while (QTcpSocket* socket = server_->nextPendingConnection()) {
    new HttpConnection(
        socket, HttpConnection::Requests::onePerConnection,
        [this](const RecordedRequest& request) { return answer(request); }, this);
  }
}

WireReply MediaHttpServer::answer(const RecordedRequest& recorded) {
  Request request{recorded.method, recorded.target, {}};
  for (const auto& [name, value] : recorded.headers) request.headers[name.toLower()] = value;
  requests_.append(request);
  return respond(request);
}

WireReply MediaHttpServer::respond(const Request& request) const {
  for (auto it = requiredHeaders_.cbegin(); it != requiredHeaders_.cend(); ++it) {
    if (request.headers.value(it.key()) != it.value()) return statusReply(403);
  }
  const QString path = QString::fromUtf8(request.path);
  if (!files_.contains(path)) return statusReply(404);
  const File& file = files_[path];
  if (file.status != 0) return statusReply(file.status);

  QFile source(file.filePath);
  if (!source.open(QIODevice::ReadOnly)) return statusReply(404);
  const qint64 size = source.size();
  qint64 first = 0;
  qint64 last = size - 1;
  bool partial = false;
  static const QRegularExpression range(QStringLiteral(R"(^bytes=(\d*)-(\d*)$)"));
  const auto match = range.match(QString::fromLatin1(request.headers.value("range")));
  if (match.hasMatch() && !(match.captured(1).isEmpty() && match.captured(2).isEmpty())) {
    partial = true;
    if (match.captured(1).isEmpty()) {
      first = std::max<qint64>(0, size - match.captured(2).toLongLong());
    } else {
      first = match.captured(1).toLongLong();
      if (!match.captured(2).isEmpty()) last = std::min(last, match.captured(2).toLongLong());
    }
    if (first >= size || first > last) return statusReply(416);
  }

  WireReply reply;
  reply.status = partial ? 206 : 200;
  reply.headers = {{"Content-Type", file.contentType},
                   {"Accept-Ranges", "bytes"},
                   {"Content-Length", QByteArray::number(last - first + 1)},
                   {"Connection", "close"}};
  if (partial) {
    reply.headers.append({"Content-Range", "bytes " + QByteArray::number(first) + '-' +
                                               QByteArray::number(last) + '/' +
                                               QByteArray::number(size)});
  }
  if (request.method == "HEAD") return reply;

  source.seek(first);
  reply.body = source.read(last - first + 1);
  const qint64 cut = file.stallAt >= 0 ? file.stallAt : file.failAt;
  if (cut >= 0) {
    reply.cutAfter = std::clamp<qint64>(cut - first, 0, reply.body.size());
    reply.afterCut =
        file.stallAt >= 0 ? WireReply::AfterCut::staySilent : WireReply::AfterCut::close;
  }
  return reply;
}

}  // namespace vorn::testing
