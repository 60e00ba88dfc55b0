#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include "platform/core/json.h"

#include "support/fake_reply.h"
#include "support/key_exchange_peer.h"
#include "support/recorded_request.h"
#include "support/service_tokens.h"

namespace vorn::testing {

class FakeService;

// The service side of the sealed transport, installed on a FakeService as
// POST "/api/sync/push":
//   1. looks up the session of the device in "X-Req-Id" (issued by the
//      KeyExchangePeer) and checks "X-Req-Token", the HMAC-SHA256 of
//      bundle + "X-Req-Ts" + "X-Req-Trace", in constant time; an unknown
//      device, an expired session or a wrong signature is answered with the
//      key mismatch 401 {"code": 4002};
//   2. opens the bundle (a tag that does not verify: 400 {"code": 4003});
//   3. hands the request inside (method, path, query, headers, body) to the
//      handler of its method and path (HEAD falls back to GET, then "*"),
//      else to the router;
//   4. seals the handler's reply body under the session's AES key as
//      {"bundle"}, with the inner reply's status as the outer one. Token
//      errors (401 with 4011-4020) go plain unless setTokenErrorsSealed().
// Without a router, "/api/auth/refresh" is answered by the peer's
// ServiceTokens (unless a handler of its own is set) and any other request
// without a route with 404. Uses only the service's own cryptography.
class SealedTransportPeer {
 public:
  using Handler = std::function<FakeReply(const RecordedRequest&)>;

  // How a scripted key mismatch is answered.
  enum class Mismatch {
    status401Code4002,      // 401 {"code": 4002}
    status400Code4003,      // 400 {"code": 4003}
    status400Code4003Text,  // 400 {"code": "4003"}
  };

  // One sealed request as the peer opened it.
  struct Opened {
    QByteArray envelopeText;  // the plaintext as sent (member order as sent)
    RecordedRequest inner;    // the request inside
    RecordedRequest outer;    // the POST "/api/sync/push" itself
    QByteArray aesKey;        // the key of the session it was sealed with
  };

  static QString sealedPath() { return QStringLiteral("/api/sync/push"); }

  // The routes keep working after this object is gone.
  SealedTransportPeer(FakeService& service, const KeyExchangePeer& keys);
  ~SealedTransportPeer();
  SealedTransportPeer(const SealedTransportPeer&) = delete;
  SealedTransportPeer& operator=(const SealedTransportPeer&) = delete;

  // Inner routes. Method "*" answers any method of the path.
  void setHandler(const QByteArray& method, const QString& path, Handler handler);
  void setReply(const QByteArray& method, const QString& path, const FakeReply& reply);
  // Answers inner requests without a route of their own, e.g. a catalogue's
  // handle() (which then also answers the token refresh).
  void setRouter(Handler router);

  // Scripting.
  // The next sealed requests are answered with a key mismatch instead of
  // being opened, in order.
  void queueKeyMismatch(Mismatch form, std::chrono::milliseconds delay = {});
  // The next sealed replies carry a bundle whose tag does not verify.
  void queueCorruptReplies(int count);
  void setTokenErrorsSealed(bool sealed);
  // Seals each distinct reply once per session key and sends that same sealed
  // form again (the same nonce: for measuring the client's side alone, never
  // for a real service).
  void setSealRepliesOnce(bool once);

  ServiceTokens& tokens();

  // What happened.
  QList<Opened> opened() const;
  QList<RecordedRequest> innerRequestsTo(const QString& path) const;
  int keyMismatchesAnswered() const;

  // Marks a handler's reply to be sent as it is, not sealed.
  static FakeReply unsealed(FakeReply reply);

  // The service's reply to a sealed request that does not check out.
  static FakeReply keyMismatchReply(Mismatch form);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorn::testing
