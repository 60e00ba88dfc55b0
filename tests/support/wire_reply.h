#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <chrono>
#include <memory>
#include <utility>

namespace vorn::testing {

// A reply exactly as a test server's connection puts it on the wire: the
// status line, these headers in this order and these body bytes, paced by
// the waits. The connection adds only "Connection: close" when it closes
// after the reply and no "Connection" header is given.
struct WireReply {
  // What follows a cut body.
  enum class AfterCut { staySilent, close };

  int status = 200;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // Wait before anything is sent (a slow server).
  std::chrono::milliseconds delay{0};
  // Wait between the head and the body.
  std::chrono::milliseconds bodyDelay{0};
  // Send the body in pieces of this size, `pieceInterval` apart (0: all at once).
  qsizetype pieceSize = 0;
  std::chrono::milliseconds pieceInterval{0};
  // Send only this many body bytes (-1: all), then do `afterCut`.
  qsizetype cutAfter = -1;
  AfterCut afterCut = AfterCut::staySilent;
  // Start the body over each time it has been sent: it never ends.
  bool endless = false;
  // Close the connection after `delay` instead of replying (a transport failure).
  bool dropConnection = false;
  // Held until the gate opens.
  std::shared_ptr<class ReplyGate> gate;

  // Whether a reply of this status carries a body at all.
  static bool statusHasBody(int status) { return status >= 200 && status != 204 && status != 304; }

  bool hasHeader(QByteArrayView name) const {
    for (const auto& header : headers) {
      if (header.first.compare(name, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
  }
};

}  // namespace vorn::testing
