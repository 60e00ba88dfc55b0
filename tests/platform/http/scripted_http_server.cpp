#include "platform/http/scripted_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTcpSocket>

#include "support/http_connection.h"

namespace vorn::testing {

namespace {

ReceivedRequest received(const RecordedRequest& recorded) {
  ReceivedRequest request;
  request.method = recorded.method;
  request.target = recorded.target;
  request.path = recorded.target.split('?').first();
  request.headers = recorded.headers;
  request.body = recorded.body;
  return request;
}

WireReply onWire(const ScriptedReply& reply) {
  WireReply wire;
  wire.status = reply.status;
  wire.headers = reply.headers;
  if (!reply.withoutLength && !reply.endless) {
    const qint64 length = reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size();
    wire.headers.append({"Content-Length", QByteArray::number(length)});
  }
  wire.body = reply.body;
  wire.delay = reply.headDelay;
  wire.pieceSize = reply.chunkSize;
  wire.pieceInterval = reply.chunkInterval;
  wire.cutAfter = reply.stallAfter;
  wire.endless = reply.endless;
  return wire;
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
  // Connections call back into this server; end them while it is whole.
  qDeleteAll(findChildren<HttpConnection*>(Qt::FindDirectChildrenOnly));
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
    if (mode_ == Mode::neverRead) {
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      socket->setReadBufferSize(16 * 1024);
      continue;
    }
    new HttpConnection(
        socket, HttpConnection::Requests::onePerConnection,
        [this](const RecordedRequest& request) { return answer(request); }, this);
  }
}

WireReply ScriptedHttpServer::answer(const RecordedRequest& recorded) {
  const ReceivedRequest request = received(recorded);
  requests_.push_back(request);
  auto handler = handlers_.find(request.path);
  ScriptedReply reply;
  if (handler == handlers_.end()) {
    reply.status = 404;
  } else {
    reply = handler->second(request);
  }
  return onWire(reply);
}

}  // namespace vorn::testing
