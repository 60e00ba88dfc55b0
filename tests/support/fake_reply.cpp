#include "support/fake_reply.h"

namespace vorn::testing {

FakeReply FakeReply::json(const vorn::Json& value, int status) {
  return text(QByteArray::fromStdString(value.dump()), status, "application/json; charset=utf-8");
}

FakeReply FakeReply::text(const QByteArray& body, int status, const QByteArray& contentType) {
  FakeReply reply;
  reply.status = status;
  reply.headers.append({"Content-Type", contentType});
  reply.body = body;
  return reply;
}

FakeReply FakeReply::empty(int status) {
  FakeReply reply;
  reply.status = status;
  return reply;
}

FakeReply FakeReply::redirect(int status, const QString& location) {
  return empty(status).withHeader("Location", location.toUtf8());
}

FakeReply FakeReply::dropped() {
  FakeReply reply;
  reply.dropConnection = true;
  return reply;
}

FakeReply FakeReply::withHeader(const QByteArray& name, const QByteArray& value) const {
  FakeReply copy = *this;
  copy.headers.append({name, value});
  return copy;
}

FakeReply FakeReply::withDelay(std::chrono::milliseconds wait) const {
  FakeReply copy = *this;
  copy.delay = wait;
  return copy;
}

FakeReply FakeReply::withBodyDelay(std::chrono::milliseconds wait) const {
  FakeReply copy = *this;
  copy.bodyDelay = wait;
  return copy;
}

FakeReply FakeReply::cutAfterBytes(qsizetype bytes) const {
  FakeReply copy = *this;
  copy.cutAfter = bytes;
  return copy;
}

FakeReply FakeReply::inPieces(qsizetype size, std::chrono::milliseconds interval) const {
  FakeReply reply = *this;
  reply.pieceSize = size;
  reply.pieceInterval = interval;
  return reply;
}

FakeReply FakeReply::withoutLength() const {
  FakeReply reply = *this;
  reply.undeclaredLength = true;
  return reply;
}

FakeReply FakeReply::repeatedForever() const {
  FakeReply reply = *this;
  reply.endless = true;
  reply.undeclaredLength = true;
  return reply;
}

}  // namespace vorn::testing
