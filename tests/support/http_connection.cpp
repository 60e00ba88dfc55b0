#include "support/http_connection.h"

#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "support/reply_gate.h"

namespace vorn::testing {
namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 206:
      return "Partial Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 416:
      return "Range Not Satisfiable";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Status";
  }
}

bool headerHasToken(const QByteArray& value, QByteArrayView token) {
  for (const QByteArray& part : value.split(',')) {
    if (part.trimmed().compare(token, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Runs the step now, or after the wait unless the connection is gone by then.
template <typename Step>
void after(std::chrono::milliseconds wait, QObject* context, Step step) {
  if (wait.count() <= 0) {
    step();
  } else {
    QTimer::singleShot(wait, context, step);
  }
}

WireReply malformedRequestReply() {
  const QByteArray body = "malformed request\n";
  WireReply reply;
  reply.status = 400;
  reply.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                   {"Content-Length", QByteArray::number(body.size())}};
  reply.body = body;
  return reply;
}

}  // namespace

HttpConnection::HttpConnection(QTcpSocket* socket, Requests requests, Dispatch dispatch,
                               QObject* parent)
    : QObject(parent), socket_(socket), requests_(requests), dispatch_(std::move(dispatch)) {
  socket->setParent(this);
  // The head and the body are separate writes: without this the body waits
  // for the client's delayed acknowledgement (about 40 ms per reply).
  socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
  connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::readAvailable);
  connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
  readAvailable();
}

bool HttpConnection::connected() const {
  return socket_ && socket_->state() == QAbstractSocket::ConnectedState;
}

void HttpConnection::readAvailable() {
  if (!socket_) return;
  // Straight into the buffer: readAll() would grow a chunk of its own in
  // steps and then be copied again.
  const qint64 available = socket_->bytesAvailable();
  if (available > 0) {
    const qsizetype start = buffer_.size();
    buffer_.resize(start + available);
    const qint64 read = socket_->read(buffer_.data() + start, available);
    buffer_.truncate(start + std::max<qint64>(read, 0));
  }
  processBuffer();
}

void HttpConnection::processBuffer() {
  while (!busy_ && !closing_ && connected()) {
    RecordedRequest request;
    bool closeAfter = false;
    const Parse result = parseRequest(request, closeAfter);
    if (result == Parse::incomplete) return;
    busy_ = true;
    if (result == Parse::malformed) {
      buffer_.clear();
      answer(malformedRequestReply(), true);
      return;
    }
    answer(dispatch_(request), closeAfter || requests_ == Requests::onePerConnection);
  }
}

std::optional<QByteArray> HttpConnection::headOf(const QByteArray& bytes) {
  const qsizetype headEnd = bytes.indexOf("\r\n\r\n");
  if (headEnd < 0) return std::nullopt;
  return bytes.left(headEnd);
}

bool HttpConnection::parseHead(const QByteArray& head, RecordedRequest& request) {
  const QList<QByteArray> lines = head.split('\n');
  const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
  if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1.")) return false;
  request.method = requestLine[0];
  request.target = requestLine[1];
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray line = lines[i].trimmed();
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) return false;
    request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
  }
  const QUrl url = QUrl::fromEncoded(request.target);
  if (!url.isValid()) return false;
  request.path = url.path(QUrl::FullyDecoded);
  request.query = QUrlQuery(url.query(QUrl::FullyEncoded));
  return true;
}

HttpConnection::Parse HttpConnection::parseRequest(RecordedRequest& request, bool& closeAfter) {
  const std::optional<QByteArray> head = headOf(buffer_);
  if (!head) return buffer_.size() > kMaxHeadSize ? Parse::malformed : Parse::incomplete;
  const qsizetype headEnd = head->size();
  if (!parseHead(*head, request)) return Parse::malformed;
  const QByteArray version = head->left(head->indexOf('\n')).trimmed().split(' ').value(2);

  qsizetype consumed = 0;
  const Parse body = parseBody(headEnd + 4, request, request.body, consumed);
  if (body != Parse::complete) return body;
  buffer_.remove(0, consumed);

  const QByteArray connection = request.header("Connection");
  const bool http10 = version == "HTTP/1.0";
  closeAfter =
      headerHasToken(connection, "close") || (http10 && !headerHasToken(connection, "keep-alive"));
  return Parse::complete;
}

HttpConnection::Parse HttpConnection::parseBody(qsizetype bodyStart, const RecordedRequest& request,
                                                QByteArray& body, qsizetype& consumed) const {
  if (headerHasToken(request.header("Transfer-Encoding"), "chunked")) {
    qsizetype position = bodyStart;
    while (true) {
      const qsizetype lineEnd = buffer_.indexOf("\r\n", position);
      if (lineEnd < 0) return Parse::incomplete;
      const QByteArray sizeText = buffer_.mid(position, lineEnd - position).split(';').first();
      bool ok = false;
      const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
      if (!ok || size < 0) return Parse::malformed;
      position = lineEnd + 2;
      if (size == 0) {
        // Optional trailer lines, then an empty line.
        while (true) {
          const qsizetype trailerEnd = buffer_.indexOf("\r\n", position);
          if (trailerEnd < 0) return Parse::incomplete;
          const bool last = trailerEnd == position;
          position = trailerEnd + 2;
          if (last) break;
        }
        consumed = position;
        return Parse::complete;
      }
      if (buffer_.size() < position + size + 2) return Parse::incomplete;
      if (buffer_.mid(position + size, 2) != "\r\n") return Parse::malformed;
      body.append(buffer_.mid(position, size));
      position += size + 2;
    }
  }
  const QByteArray lengthText = request.header("Content-Length");
  qsizetype length = 0;
  if (!lengthText.isEmpty()) {
    bool ok = false;
    length = lengthText.toLongLong(&ok);
    if (!ok || length < 0) return Parse::malformed;
  }
  if (buffer_.size() < bodyStart + length) return Parse::incomplete;
  body = buffer_.mid(bodyStart, length);
  consumed = bodyStart + length;
  return Parse::complete;
}

void HttpConnection::answer(const WireReply& reply, bool closeAfter) {
  if (reply.gate && !reply.gate->isOpen()) {
    connect(
        reply.gate.get(), &ReplyGate::opened, this,
        [this, reply, closeAfter] { answer(reply, closeAfter); }, Qt::SingleShotConnection);
    return;
  }
  if (reply.dropConnection) {
    after(reply.delay, this, [this] {
      closing_ = true;
      if (socket_) socket_->abort();
      deleteLater();
    });
    return;
  }
  for (const auto& [name, value] : reply.headers) {
    if (name.compare("Connection", Qt::CaseInsensitive) == 0 && headerHasToken(value, "close")) {
      closeAfter = true;
    }
  }
  after(reply.delay, this, [this, reply, closeAfter] {
    if (!connected()) return;
    writeHead(reply, closeAfter);
    after(reply.bodyDelay, this, [this, reply, closeAfter] { writeBody(reply, 0, closeAfter); });
  });
}

void HttpConnection::writeHead(const WireReply& reply, bool closeAfter) {
  QByteArray head =
      "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
  for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
  if (closeAfter && !reply.hasHeader("Connection")) head += "Connection: close\r\n";
  head += "\r\n";
  socket_->write(head);
  socket_->flush();
}

// Writes the body from `offset` on, piece by piece, up to the cut; a body
// sent in full finishes the reply.
void HttpConnection::writeBody(const WireReply& reply, qsizetype offset, bool closeAfter) {
  if (!connected()) return;
  const qsizetype size = reply.body.size();
  const qsizetype end = reply.cutAfter >= 0 ? std::min(reply.cutAfter, size) : size;
  const qsizetype next = reply.pieceSize > 0 ? std::min(end, offset + reply.pieceSize) : end;
  if (next > offset) {
    socket_->write(reply.body.mid(offset, next - offset));
    socket_->flush();
  }
  if (next < end) {
    // Through the event loop even without a pause, as a real trickle would.
    QTimer::singleShot(reply.pieceInterval, this,
                       [this, reply, next, closeAfter] { writeBody(reply, next, closeAfter); });
  } else if (next == size && reply.endless && size > 0) {
    QTimer::singleShot(reply.pieceInterval, this,
                       [this, reply, closeAfter] { writeBody(reply, 0, closeAfter); });
  } else if (next == size) {
    finishReply(closeAfter);
  } else if (reply.afterCut == WireReply::AfterCut::close) {
    closing_ = true;
    socket_->disconnectFromHost();
  }
  // Otherwise the connection stays open and silent.
}

void HttpConnection::finishReply(bool closeAfter) {
  if (closeAfter) {
    closing_ = true;
    socket_->disconnectFromHost();
    return;
  }
  busy_ = false;
  processBuffer();
}

}  // namespace vorn::testing
