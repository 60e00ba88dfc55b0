#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <optional>

#include "support/recorded_request.h"
#include "support/wire_reply.h"

namespace vorn::testing {

// One HTTP/1.1 connection of a test server: reads requests, hands each to
// the server and writes the reply it returns, paced as the reply says. A
// malformed request gets 400 and the connection closes. Deletes itself when
// the peer goes away.
class HttpConnection : public QObject {
  Q_OBJECT

 public:
  using Dispatch = std::function<WireReply(const RecordedRequest&)>;

  enum class Requests {
    // One request after another until either side asks to close.
    keepAlive,
    // One request; the connection closes after its reply.
    onePerConnection,
  };

  HttpConnection(QTcpSocket* socket, Requests requests, Dispatch dispatch, QObject* parent);

  // Reads a request head (request line and header lines, without the empty
  // line that ends it): method, target, decoded path, query and headers.
  // False for a malformed head.
  static bool parseHead(const QByteArray& head, RecordedRequest& request);
  // The head of a whole request in `bytes`, without its ending empty line;
  // none while it is incomplete.
  static std::optional<QByteArray> headOf(const QByteArray& bytes);
  static constexpr qsizetype kMaxHeadSize = 64 * 1024;

 private:
  enum class Parse { incomplete, complete, malformed };

  void readAvailable();
  void processBuffer();
  Parse parseRequest(RecordedRequest& request, bool& closeAfter);
  Parse parseBody(qsizetype bodyStart, const RecordedRequest& request, QByteArray& body,
                  qsizetype& consumed) const;
  void answer(const WireReply& reply, bool closeAfter);
  void writeHead(const WireReply& reply, bool closeAfter);
  void writeBody(const WireReply& reply, qsizetype offset, bool closeAfter);
  void finishReply(bool closeAfter);
  bool connected() const;

  QPointer<QTcpSocket> socket_;
  Requests requests_;
  Dispatch dispatch_;
  QByteArray buffer_;
  bool busy_ = false;
  bool closing_ = false;
};

}  // namespace vorn::testing
