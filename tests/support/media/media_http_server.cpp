#include "support/media/media_http_server.h"

#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

namespace vorn::testing {
namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 206:
      return "Partial Content";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 416:
      return "Range Not Satisfiable";
    default:
      return "Error";
  }
}

}  // namespace

MediaHttpServer::MediaHttpServer(QObject* parent) : QObject(parent), server_(new QTcpServer(this)) {
  if (!server_->listen(QHostAddress::LocalHost, 0)) qFatal("media server cannot listen");
  connect(server_, &QTcpServer::newConnection, this, &MediaHttpServer::onConnection);
}

MediaHttpServer::~MediaHttpServer() {
  for (QTcpSocket* socket : buffers_.keys()) socket->abort();
}

quint16 MediaHttpServer::port() const { return server_->serverPort(); }

QString MediaHttpServer::url(const QString& path) const {
  return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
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
    buffers_.insert(socket, {});
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      buffers_.remove(socket);
      socket->deleteLater();
    });
  }
}

void MediaHttpServer::onReadable(QTcpSocket* socket) {
  QByteArray& buffer = buffers_[socket];
  if (buffer.isNull()) buffer = "";
  buffer += socket->readAll();
  const qsizetype end = buffer.indexOf("\r\n\r\n");
  if (end < 0) return;
  const QList<QByteArray> lines = buffer.left(end).split('\n');
  buffer.clear();
  disconnect(socket, &QTcpSocket::readyRead, this, nullptr);

  Request request;
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  request.method = requestLine.value(0);
  request.path = requestLine.value(1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
      request.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
  }
  requests_.append(request);
  respond(socket, request);
}

void MediaHttpServer::respondStatus(QTcpSocket* socket, int status) {
  socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  socket->disconnectFromHost();
}

void MediaHttpServer::respond(QTcpSocket* socket, const Request& request) {
  for (auto it = requiredHeaders_.cbegin(); it != requiredHeaders_.cend(); ++it) {
    if (request.headers.value(it.key()) != it.value()) return respondStatus(socket, 403);
  }
  const QString path = QString::fromUtf8(request.path);
  if (!files_.contains(path)) return respondStatus(socket, 404);
  const File& file = files_[path];
  if (file.status != 0) return respondStatus(socket, file.status);

  QFile source(file.filePath);
  if (!source.open(QIODevice::ReadOnly)) return respondStatus(socket, 404);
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
    if (first >= size || first > last) return respondStatus(socket, 416);
  }

  QByteArray head =
      "HTTP/1.1 " + QByteArray(partial ? "206" : "200") + ' ' + reasonPhrase(partial ? 206 : 200) +
      "\r\nContent-Type: " + file.contentType +
      "\r\nAccept-Ranges: bytes\r\nContent-Length: " + QByteArray::number(last - first + 1) +
      "\r\nConnection: close\r\n";
  if (partial) {
    head += "Content-Range: bytes " + QByteArray::number(first) + '-' + QByteArray::number(last) +
            '/' + QByteArray::number(size) + "\r\n";
  }
  socket->write(head + "\r\n");
  if (request.method == "HEAD") return socket->disconnectFromHost();

  const qint64 cut = file.stallAt >= 0 ? file.stallAt : file.failAt;
  const qint64 end = cut >= 0 ? std::min(last + 1, std::max(first, cut)) : last + 1;
  source.seek(first);
  socket->write(source.read(end - first));
  if (end <= last && file.stallAt >= 0) return;  // keep the connection open, send nothing more
  socket->disconnectFromHost();
}

}  // namespace vorn::testing
