#include "support/service_tokens.h"

#include <QSet>
#include <QUuid>
#include <deque>
#include "platform/core/json.h"

namespace vorn::testing {

using Json = vorn::Json;

struct ServiceTokens::State {
  QSet<QString> validAccess;
  QSet<QString> expiredAccess;
  QSet<QString> signedOutAccess;
  QSet<QString> validRefresh;
  QHash<QString, QString> accessOfRefresh;
  std::deque<FakeReply> refreshReplies;
  std::chrono::milliseconds refreshDelay{0};
  int refreshCount = 0;
};

ServiceTokens::ServiceTokens() : state_(std::make_shared<State>()) {}

ServiceTokens::Pair ServiceTokens::issue() {
  Pair pair{QStringLiteral("at-") + QUuid::createUuid().toString(QUuid::WithoutBraces),
            QStringLiteral("rt-") + QUuid::createUuid().toString(QUuid::WithoutBraces)};
  state_->validAccess.insert(pair.accessToken);
  state_->validRefresh.insert(pair.refreshToken);
  state_->accessOfRefresh.insert(pair.refreshToken, pair.accessToken);
  return pair;
}

void ServiceTokens::expireAccessToken(const QString& accessToken) {
  if (state_->validAccess.remove(accessToken)) state_->expiredAccess.insert(accessToken);
}

void ServiceTokens::revoke(const QString& token) {
  state_->validAccess.remove(token);
  state_->expiredAccess.remove(token);
  state_->validRefresh.remove(token);
}

void ServiceTokens::signOut(const QString& accessToken) {
  revoke(accessToken);
  state_->signedOutAccess.insert(accessToken);
}

void ServiceTokens::queueRefreshReply(const FakeReply& reply) {
  state_->refreshReplies.push_back(reply);
}

void ServiceTokens::setRefreshDelay(std::chrono::milliseconds delay) {
  state_->refreshDelay = delay;
}

FakeReply ServiceTokens::refresh(const RecordedRequest& request) {
  ++state_->refreshCount;
  if (!state_->refreshReplies.empty()) {
    const FakeReply reply = state_->refreshReplies.front();
    state_->refreshReplies.pop_front();
    return reply.withDelay(state_->refreshDelay);
  }
  const Json body = Json::parse(request.body.toStdString(), nullptr, false);
  const QString refreshToken =
      body.is_object() && body.contains("refresh_token") && body["refresh_token"].is_string()
          ? QString::fromStdString(body["refresh_token"].get<std::string>())
          : QString();
  if (!state_->validRefresh.contains(refreshToken)) {
    return tokenError(4014).withDelay(state_->refreshDelay);
  }
  state_->validRefresh.remove(refreshToken);
  expireAccessToken(state_->accessOfRefresh.take(refreshToken));
  const Pair pair = issue();
  return FakeReply::json({{"code", 0},
                          {"msg", "ok"},
                          {"data",
                           {{"access_token", pair.accessToken.toStdString()},
                            {"refresh_token", pair.refreshToken.toStdString()}}}})
      .withDelay(state_->refreshDelay);
}

int ServiceTokens::refreshCount() const { return state_->refreshCount; }

std::optional<FakeReply> ServiceTokens::refusal(const RecordedRequest& request) const {
  const QString authorization = QString::fromUtf8(request.header("Authorization")).trimmed();
  if (!authorization.startsWith(QStringLiteral("Bearer "))) return tokenError(4011);
  const QString token = authorization.mid(7).trimmed();
  if (state_->validAccess.contains(token)) return std::nullopt;
  if (state_->expiredAccess.contains(token)) return tokenError(4013);
  if (state_->signedOutAccess.contains(token)) return tokenError(4019);
  return tokenError(4014);
}

std::function<FakeReply(const RecordedRequest&)> ServiceTokens::requireSignedIn(
    std::function<FakeReply(const RecordedRequest&)> handler) const {
  return [tokens = *this, handler = std::move(handler)](const RecordedRequest& request) {
    if (auto refused = tokens.refusal(request)) return *refused;
    return handler(request);
  };
}

FakeReply ServiceTokens::tokenError(int code) {
  return FakeReply::json({{"code", code}, {"msg", "token refused"}}, 401);
}

}  // namespace vorn::testing
