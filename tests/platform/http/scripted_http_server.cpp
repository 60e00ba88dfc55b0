#include "platform/http/scripted_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>
#include <QTimer>
#include <optional>

namespace vorn::testing {

namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

std::optional<ReceivedRequest> parseHead(const QByteArray& head) {
  const QList<QByteArray> lines = head.split('\n');
  const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
  if (requestLine.size() != 3) return std::nullopt;
  ReceivedRequest request;
  request.method = requestLine[0];
  request.target = requestLine[1];
  request.path = request.target.split('?').first();
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  }
  return request;
}

}  // namespace

QByteArray ReceivedRequest::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return {};
}

ScriptedReply ScriptedReply::json(const QByteArray& text, int status) {
  ScriptedReply reply;
  reply.status = status;
  reply.headers = {{"Content-Type", "application/json"}};
  reply.body = text;
  return reply;
}

ScriptedHttpServer::ScriptedHttpServer(Mode mode) : mode_(mode) {
  if (mode_ == Mode::neverConnect) {
    fillBacklog();
    return;
  }
  connect(&server_, &QTcpServer::newConnection, this, &ScriptedHttpServer::onNewConnection);
  server_.listen(QHostAddress::LocalHost, 0);
  port_ = server_.serverPort();
}

ScriptedHttpServer::~ScriptedHttpServer() {
  // Sockets first, while the bookkeeping their destruction touches still exists.
  qDeleteAll(server_.findChildren<QTcpSocket*>());
  for (int fd : fillerFds_) ::close(fd);
  if (listenerFd_ >= 0) ::close(listenerFd_);
}

QString ScriptedHttpServer::baseUrl() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

void ScriptedHttpServer::on(const QByteArray& path, ScriptedReply reply) {
  handlers_[path] = [reply](const ReceivedRequest&) { return reply; };
}

void ScriptedHttpServer::on(const QByteArray& path,
                            std::function<ScriptedReply(const ReceivedRequest&)> handler) {
  handlers_[path] = std::move(handler);
}

// A listening socket with a backlog of 0 holds one finished handshake; with that place taken by
// a connection nobody accepts, Linux drops every further SYN, so connecting hangs.
void ScriptedHttpServer::fillBacklog() {
  listenerFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listenerFd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listenerFd_, 0);
  socklen_t length = sizeof address;
  ::getsockname(listenerFd_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  for (int i = 0; i < 2; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    fillerFds_.push_back(fd);
  }
}

void ScriptedHttpServer::onNewConnection() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    ++connectionCount_;
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { connections_.erase(socket); });
    if (mode_ == Mode::neverRead) {
      socket->setReadBufferSize(16 * 1024);
      continue;
    }
    connections_[socket] = {};
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    onReadyRead(socket);
  }
}

void ScriptedHttpServer::onReadyRead(QTcpSocket* socket) {
  auto found = connections_.find(socket);
  if (found == connections_.end()) return;
  Connection& connection = found->second;
  connection.buffer += socket->readAll();
  if (connection.answered) return;
  const qsizetype headEnd = connection.buffer.indexOf("\r\n\r\n");
  if (headEnd < 0) return;
  auto request = parseHead(connection.buffer.left(headEnd));
  if (!request) return socket->abort();
  const qint64 length = request->header("Content-Length").toLongLong();
  if (connection.buffer.size() - headEnd - 4 < length) return;
  request->body = connection.buffer.mid(headEnd + 4, length);
  connection.answered = true;
  requests_.push_back(*request);
  answer(socket, *request);
}

void ScriptedHttpServer::answer(QTcpSocket* socket, const ReceivedRequest& request) {
  auto handler = handlers_.find(request.path);
  ScriptedReply reply;
  if (handler == handlers_.end()) {
    reply.status = 404;
  } else {
    reply = handler->second(request);
  }
  QTimer::singleShot(reply.headDelay, socket, [this, socket, reply] {
    sendHead(socket, reply);
    sendBody(socket, reply, 0);
  });
}

void ScriptedHttpServer::sendHead(QTcpSocket* socket, const ScriptedReply& reply) {
  QByteArray head =
      "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
  for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
  if (!reply.withoutLength) {
    const qint64 length = reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size();
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
  }
  head += "Connection: close\r\n\r\n";
  socket->write(head);
}

void ScriptedHttpServer::sendBody(QPointer<QTcpSocket> socket, ScriptedReply reply,
                                  qsizetype offset) {
  if (!socket) return;
  const qsizetype end =
      reply.stallAfter >= 0 ? std::min(reply.stallAfter, reply.body.size()) : reply.body.size();
  const qsizetype piece = reply.chunkSize > 0 ? reply.chunkSize : end - offset;
  const qsizetype next = std::min(end, offset + piece);
  socket->write(reply.body.mid(offset, next - offset));
  if (next < end) {
    QTimer::singleShot(reply.chunkInterval, socket,
                       [this, socket, reply, next] { sendBody(socket, reply, next); });
  } else if (next == reply.body.size()) {
    socket->disconnectFromHost();
  }
}

}  // namespace vorn::testing
