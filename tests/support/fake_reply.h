#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include "platform/core/json.h"
#include <utility>

namespace vorn::testing {

// A scripted reply of the fake service.
struct FakeReply {
  int status = 200;
  QList<std::pair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // Wait before anything is sent (a slow server).
  std::chrono::milliseconds delay{0};
  // Wait between the head and the body (a slow body after a prompt head).
  std::chrono::milliseconds bodyDelay{0};
  // Close the connection instead of replying (a transport failure).
  bool dropConnection = false;
  // Send only this many body bytes, then close the connection (-1: the whole
  // body). Unlike a connection dropped before the reply, Qt never re-sends a
  // POST that was cut off mid-reply by itself.
  qsizetype cutAfter = -1;
  // Send the body in pieces of this size, `pieceInterval` apart (0: all at once).
  qsizetype pieceSize = 0;
  std::chrono::milliseconds pieceInterval{0};
  // Send no "Content-Length": the body ends when the connection closes.
  bool undeclaredLength = false;
  // Send the body again and again, never ending (implies an undeclared length).
  bool endless = false;
  // Nothing is sent until the gate opens (a reply the test holds back).
  std::shared_ptr<class ReplyGate> gate;

  static FakeReply json(const vorn::Json& value, int status = 200);
  static FakeReply text(const QByteArray& body, int status = 200,
                        const QByteArray& contentType = "text/plain; charset=utf-8");
  // No body at all, e.g. 204, or a redirect status without a "Location".
  static FakeReply empty(int status);
  // 301, 302, 303, 307 or 308 to a relative or absolute location.
  static FakeReply redirect(int status, const QString& location);
  static FakeReply dropped();

  FakeReply withHeader(const QByteArray& name, const QByteArray& value) const;
  FakeReply withDelay(std::chrono::milliseconds wait) const;
  FakeReply withBodyDelay(std::chrono::milliseconds wait) const;
  FakeReply cutAfterBytes(qsizetype bytes) const;
  FakeReply inPieces(qsizetype size, std::chrono::milliseconds interval) const;
  FakeReply withoutLength() const;
  FakeReply repeatedForever() const;
};

}  // namespace vorn::testing
