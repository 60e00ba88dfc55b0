#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "support/fake_reply.h"
#include "support/recorded_request.h"

namespace vorn::testing {

// The service's side of the access and refresh tokens: issues pairs, answers
// POST "/api/auth/refresh" and tells which 401 code a request's bearer token
// earns. Copies share one state.
//
// Codes in a 401 reply: 4011 no token, 4013 an expired access token (one
// replaced by a refresh, or expired by the test), 4014 a token the service
// never issued or revoked, 4019 a token whose user the service signed out.
class ServiceTokens {
 public:
  struct Pair {
    QString accessToken;
    QString refreshToken;
  };

  ServiceTokens();

  static QString refreshPath() { return QStringLiteral("/api/auth/refresh"); }

  // A fresh pair, valid until expired, refreshed or revoked.
  Pair issue();
  void expireAccessToken(const QString& accessToken);
  void revoke(const QString& token);
  void signOut(const QString& accessToken);

  // Answered to the next refresh requests instead of a refresh, in order.
  void queueRefreshReply(const FakeReply& reply);
  // Added to every refresh reply (a slow refresh).
  void setRefreshDelay(std::chrono::milliseconds delay);

  // POST "/api/auth/refresh" with {"refresh_token"}: a valid refresh token
  // gets a new pair {"code": 0, "data": {"access_token", "refresh_token"}}
  // and its old access token expires; any other gets 401 {"code": 4014}.
  FakeReply refresh(const RecordedRequest& request);
  int refreshCount() const;

  // The 401 reply the request's "Authorization" earns, or none for a valid token.
  std::optional<FakeReply> refusal(const RecordedRequest& request) const;
  // A handler that answers `handler` only for a valid token, else the refusal.
  std::function<FakeReply(const RecordedRequest&)> requireSignedIn(
      std::function<FakeReply(const RecordedRequest&)> handler) const;

  static FakeReply tokenError(int code);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorn::testing
