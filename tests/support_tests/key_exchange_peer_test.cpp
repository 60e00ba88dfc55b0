// The service side of the key exchange, driven with the service's own
// cryptography only (no client code), so the peer stands on its own.
#include "support/key_exchange_peer.h"

#include <gtest/gtest.h>

#include "support/fake_service.h"
#include "support/service_crypto.h"
#include "support_tests/http_fetch.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;
namespace sc = service_crypto;

class KeyExchangePeerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.listen()); }

  // The exchange body as a client builds it: {"data": RSA part "|" AES part}.
  QByteArray exchangeBody(const Json& payload) const {
    const QByteArray wrappingKey = sc::randomBytes(32);
    const QByteArray rsaPart =
        sc::rsaOaepSha256Encrypt(service.settings().rsaPublicKeyPem, wrappingKey).toBase64();
    const QByteArray aesPart =
        sc::aesGcmSeal(wrappingKey, QByteArray::fromStdString(payload.dump())).toBase64();
    return QByteArray::fromStdString(
        Json{{"data", (rsaPart + "|" + aesPart).toStdString()}}.dump());
  }

  Json payload(const QString& challenge, const QString& response) const {
    return {{"temp_key", tempKey.toBase64().toStdString()},
            {"device_id", "dev-9"},
            {"challenge", challenge.toStdString()},
            {"challenge_response", response.toStdString()}};
  }

  FetchResult post(const QByteArray& body) {
    return QCoro::waitFor(fetch(network, "POST", QUrl(service.url(KeyExchangePeer::exchangePath())),
                                body, {{"Content-Type", "application/json"}}));
  }

  QString issueChallenge() {
    const FetchResult reply =
        QCoro::waitFor(fetch(network, "GET", QUrl(service.url(KeyExchangePeer::challengePath()))));
    const Json body = Json::parse(reply.body.toStdString());
    return QString::fromStdString(body["data"]["id"].get<std::string>());
  }

  QString responseFor(const QString& challenge) const {
    return QString::fromLatin1(
        sc::hmacSha256(service.settings().challengeKey, (challenge + "|dev-9").toUtf8()).toHex());
  }

  FakeService service;
  KeyExchangePeer peer{service};
  QNetworkAccessManager network;
  const QByteArray tempKey = sc::randomBytes(32);
};

TEST_F(KeyExchangePeerTest, IssuesKeysSealedUnderTheTempKey) {
  peer.setRequireChallenge(true);
  const QString challenge = issueChallenge();
  const FetchResult reply = post(exchangeBody(payload(challenge, responseFor(challenge))));
  ASSERT_EQ(reply.status, 200);
  const Json body = Json::parse(reply.body.toStdString());
  EXPECT_EQ(body["code"], 0);
  const Json answer =
      Json::parse(sc::aesGcmOpen(tempKey, QByteArray::fromBase64(QByteArray::fromStdString(
                                              body["data"].get<std::string>())))
                      .toStdString());
  const auto session = peer.latestSessionFor("dev-9");
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(answer["aes_key"])), session->aesKey);
  EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(answer["hmac_key"])),
            session->hmacKey);
  EXPECT_EQ(answer["expires_at"].get<qint64>() * 1000, *session->expiresAtMs);
  EXPECT_EQ(peer.session(session->id)->aesKey, session->aesKey);
  EXPECT_EQ(peer.openedPayloads().last(), payload(challenge, responseFor(challenge)));

  // A challenge is good for one exchange.
  const FetchResult again = post(exchangeBody(payload(challenge, responseFor(challenge))));
  EXPECT_EQ(Json::parse(again.body.toStdString())["code"], 4007);
}

TEST_F(KeyExchangePeerTest, RefusesWrongChallengesAndUnreadablePayloads) {
  peer.setRequireChallenge(true);
  const QString challenge = issueChallenge();
  struct Case {
    const char* name;
    QByteArray body;
    int status;
    int code;
  };
  const Case cases[] = {
      {"no challenge", exchangeBody(payload("", "")), 200, 4007},
      {"unknown challenge", exchangeBody(payload("made-up", responseFor("made-up"))), 200, 4007},
      {"response keyed with the key's bytes, not its text",
       exchangeBody(payload(
           challenge,
           QString::fromLatin1(sc::hmacSha256(QByteArray::fromHex(service.settings().challengeKey),
                                              (challenge + "|dev-9").toUtf8())
                                   .toHex()))),
       200, 4007},
      {"not JSON", "data=1", 400, 4000},
      {"no bar", R"({"data":"abc"})", 400, 4000},
      {"short RSA part", R"({"data":"abc|def"})", 400, 4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FetchResult reply = post(c.body);
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(Json::parse(reply.body.toStdString())["code"], c.code);
  }
  EXPECT_TRUE(peer.sessions().isEmpty());
}

TEST_F(KeyExchangePeerTest, ScriptedRepliesComeFirstInOrder) {
  peer.queueExchangeReply(KeyExchangePeer::codeReply(4006, "mismatch", 400));
  peer.queueExchangeReply(FakeReply::text("down", 503));
  const QByteArray body = exchangeBody(payload("", ""));
  EXPECT_EQ(post(body).status, 400);
  EXPECT_EQ(post(body).status, 503);
  EXPECT_EQ(post(body).status, 200);
  EXPECT_EQ(peer.sessions().size(), 1);
}

}  // namespace
}  // namespace vorn::testing
