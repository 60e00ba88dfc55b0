#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <functional>

#include "support/fake_reply.h"
#include "support/recorded_request.h"

namespace vorn::testing {

// One HTTP/1.1 connection of the fake service: reads requests one after
// another (keep-alive), hands each to the service and writes the reply it
// returns, with the reply's delays. Deletes itself when the peer goes away.
class HttpConnection : public QObject {
  Q_OBJECT

 public:
  using Dispatch = std::function<FakeReply(const RecordedRequest&)>;

  HttpConnection(QTcpSocket* socket, Dispatch dispatch, QObject* parent);

 private:
  enum class Parse { incomplete, complete, malformed };

  void readAvailable();
  void processBuffer();
  Parse parseRequest(RecordedRequest& request, bool& closeAfter);
  Parse parseBody(qsizetype bodyStart, const RecordedRequest& request, QByteArray& body,
                  qsizetype& consumed) const;
  void answer(const RecordedRequest& request, const FakeReply& reply, bool closeAfter);
  void writeHead(const FakeReply& reply, bool closeAfter);
  void writeBody(const RecordedRequest& request, const FakeReply& reply);
  void finishReply(bool closeAfter);
  bool connected() const;

  QPointer<QTcpSocket> socket_;
  Dispatch dispatch_;
  QByteArray buffer_;
  bool busy_ = false;
  bool closing_ = false;
};

}  // namespace vorn::testing
