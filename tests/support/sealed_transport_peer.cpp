#include "support/sealed_transport_peer.h"

#include <openssl/crypto.h>

#include <QDateTime>
#include <QUrlQuery>
#include <deque>
#include <map>
#include <tuple>

#include "support/fake_service.h"
#include "support/service_crypto.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;
namespace sc = service_crypto;

bool sameBytes(const QByteArray& a, const QByteArray& b) {
  return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), a.size()) == 0;
}

QByteArray lenientBase64(const QByteArray& text) {
  QByteArray normalized = text.trimmed();
  normalized.replace('-', '+').replace('_', '/');
  while (normalized.size() % 4 != 0) normalized.append('=');
  const auto decoded =
      QByteArray::fromBase64Encoding(normalized, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw sc::CryptoError("bundle is not Base64");
  return decoded.decoded;
}

QString envelopeMember(const Json& object, const char* name) {
  const auto member = object.find(name);
  if (member == object.end() || !member->is_string()) {
    throw sc::CryptoError(std::string("envelope member missing or not a text: ") + name);
  }
  return QString::fromStdString(member->get<std::string>());
}

constexpr const char* kPlainMarker = "X-Fake-Unsealed";

bool takePlainMarker(FakeReply& reply) {
  for (qsizetype index = 0; index < reply.headers.size(); ++index) {
    if (reply.headers[index].first == kPlainMarker) {
      reply.headers.removeAt(index);
      return true;
    }
  }
  return false;
}

bool isTokenError(const FakeReply& reply) {
  if (reply.status != 401) return false;
  const Json body = Json::parse(reply.body.toStdString(), nullptr, false);
  if (!body.is_object() || !body.contains("code") || !body["code"].is_number_integer()) {
    return false;
  }
  const int code = body["code"].get<int>();
  return code >= 4011 && code <= 4020;
}

FakeReply badRequest(const std::string& message) {
  return FakeReply::json({{"code", 4000}, {"msg", message}}, 400);
}

}  // namespace

struct SealedTransportPeer::State {
  std::function<std::optional<KeyExchangePeer::Session>(const QString&)> sessionOf;
  std::map<std::pair<QByteArray, QString>, Handler> routes;
  Handler router;
  std::deque<std::pair<Mismatch, std::chrono::milliseconds>> mismatches;
  int corruptReplies = 0;
  bool tokenErrorsSealed = false;
  bool sealRepliesOnce = false;
  // By session key, status and inner body.
  std::map<std::tuple<QByteArray, int, QByteArray>, FakeReply> sealedOnce;
  ServiceTokens tokens;
  QList<Opened> opened;
  int mismatchesAnswered = 0;

  FakeReply mismatch(Mismatch form) {
    ++mismatchesAnswered;
    return keyMismatchReply(form);
  }

  FakeReply answer(const RecordedRequest& outer) {
    if (!mismatches.empty()) {
      const auto [form, delay] = mismatches.front();
      mismatches.pop_front();
      return mismatch(form).withDelay(delay);
    }
    const Json body = Json::parse(outer.body.toStdString(), nullptr, false);
    if (!body.is_object() || !body.contains("bundle") || !body["bundle"].is_string()) {
      return badRequest("the body is not {\"bundle\": text}");
    }
    const QByteArray bundle = QByteArray::fromStdString(body["bundle"].get<std::string>());
    const auto session = sessionOf(QString::fromUtf8(outer.header("X-Req-Id")));
    if (!session ||
        (session->expiresAtMs && *session->expiresAtMs <= QDateTime::currentMSecsSinceEpoch())) {
      return mismatch(Mismatch::status401Code4002);
    }
    const QByteArray signature =
        sc::hmacSha256(session->hmacKey,
                       bundle + outer.header("X-Req-Ts") + outer.header("X-Req-Trace"))
            .toHex();
    if (!sameBytes(signature, outer.header("X-Req-Token"))) {
      return mismatch(Mismatch::status401Code4002);
    }

    Opened record;
    record.outer = outer;
    record.aesKey = session->aesKey;
    try {
      record.envelopeText = sc::aesGcmOpen(session->aesKey, lenientBase64(bundle));
    } catch (const std::exception&) {
      return mismatch(Mismatch::status400Code4003);
    }
    try {
      record.inner = innerRequest(record.envelopeText, outer);
    } catch (const std::exception& error) {
      return badRequest(std::string("invalid envelope: ") + error.what());
    }
    opened.append(record);
    return seal(dispatch(record.inner), session->aesKey);
  }

  static RecordedRequest innerRequest(const QByteArray& envelopeText,
                                      const RecordedRequest& outer) {
    const Json envelope = Json::parse(envelopeText.toStdString(), nullptr, false);
    if (!envelope.is_object()) throw sc::CryptoError("the envelope is not a JSON object");
    RecordedRequest inner;
    inner.method = envelopeMember(envelope, "method").toUtf8();
    inner.path = envelopeMember(envelope, "path");
    const QString query = envelopeMember(envelope, "query");
    inner.query = QUrlQuery(query);
    inner.target = inner.path.toUtf8() + (query.isEmpty() ? QByteArray() : "?" + query.toUtf8());
    const auto headers = envelope.find("headers");
    if (headers == envelope.end() || !headers->is_object()) {
      throw sc::CryptoError("envelope member missing or not an object: headers");
    }
    for (const auto& [name, value] : headers->items()) {
      if (!value.is_string()) throw sc::CryptoError("a sealed header is not a text");
      inner.headers.append(
          {QByteArray::fromStdString(name), QByteArray::fromStdString(value.get<std::string>())});
    }
    // The outer headers the envelope does not carry (User-Agent, …).
    for (const auto& [name, value] : outer.headers) {
      if (name.startsWith("X-Req-") || inner.hasHeader(name)) continue;
      inner.headers.append({name, value});
    }
    inner.body = envelopeMember(envelope, "body").toUtf8();
    return inner;
  }

  FakeReply dispatch(const RecordedRequest& inner) {
    auto route = routes.find({inner.method, inner.path});
    if (route == routes.end() && inner.method == "HEAD") route = routes.find({"GET", inner.path});
    if (route == routes.end()) route = routes.find({"*", inner.path});
    if (route != routes.end()) return route->second(inner);
    if (router) return router(inner);
    if (inner.method == "POST" && inner.path == ServiceTokens::refreshPath()) {
      return tokens.refresh(inner);
    }
    return FakeReply::json({{"code", 404}, {"msg", "not found"}}, 404);
  }

  FakeReply seal(FakeReply inner, const QByteArray& aesKey) {
    if (inner.dropConnection || takePlainMarker(inner)) return inner;
    if (isTokenError(inner) && !tokenErrorsSealed) return inner;
    if (sealRepliesOnce && corruptReplies == 0) {
      const auto key = std::make_tuple(aesKey, inner.status, inner.body);
      auto found = sealedOnce.find(key);
      if (found == sealedOnce.end()) found = sealedOnce.emplace(key, sealNow(inner, aesKey)).first;
      return found->second;
    }
    return sealNow(inner, aesKey);
  }

  FakeReply sealNow(const FakeReply& inner, const QByteArray& aesKey) {
    QByteArray sealed = sc::aesGcmSeal(aesKey, inner.body);
    if (corruptReplies > 0) {
      --corruptReplies;
      sealed[sealed.size() - 1] = static_cast<char>(sealed.at(sealed.size() - 1) ^ 0x01);
    }
    // {"bundle": base64}: written out as the bytes a JSON dump gives (base64
    // needs no escapes), without copying a large body through a document.
    FakeReply outer = FakeReply::text("{\"bundle\":\"" + sealed.toBase64() + "\"}", inner.status,
                                      "application/json; charset=utf-8");
    outer.delay = inner.delay;
    outer.bodyDelay = inner.bodyDelay;
    outer.cutAfter = inner.cutAfter;
    outer.gate = inner.gate;
    return outer;
  }
};

SealedTransportPeer::SealedTransportPeer(FakeService& service, const KeyExchangePeer& keys)
    : state_(std::make_shared<State>()) {
  state_->sessionOf = keys.sessionLookup();
  service.setHandler("POST", sealedPath(), [state = state_](const RecordedRequest& request) {
    return state->answer(request);
  });
}

SealedTransportPeer::~SealedTransportPeer() = default;

void SealedTransportPeer::setHandler(const QByteArray& method, const QString& path,
                                     Handler handler) {
  state_->routes[{method, path}] = std::move(handler);
}

void SealedTransportPeer::setReply(const QByteArray& method, const QString& path,
                                   const FakeReply& reply) {
  setHandler(method, path, [reply](const RecordedRequest&) { return reply; });
}

void SealedTransportPeer::setRouter(Handler router) { state_->router = std::move(router); }

void SealedTransportPeer::queueKeyMismatch(Mismatch form, std::chrono::milliseconds delay) {
  state_->mismatches.emplace_back(form, delay);
}

void SealedTransportPeer::queueCorruptReplies(int count) { state_->corruptReplies += count; }

void SealedTransportPeer::setTokenErrorsSealed(bool sealed) { state_->tokenErrorsSealed = sealed; }

void SealedTransportPeer::setSealRepliesOnce(bool once) {
  state_->sealRepliesOnce = once;
  if (!once) state_->sealedOnce.clear();
}

ServiceTokens& SealedTransportPeer::tokens() { return state_->tokens; }

QList<SealedTransportPeer::Opened> SealedTransportPeer::opened() const { return state_->opened; }

QList<RecordedRequest> SealedTransportPeer::innerRequestsTo(const QString& path) const {
  QList<RecordedRequest> matching;
  for (const Opened& record : state_->opened) {
    if (record.inner.path == path) matching.append(record.inner);
  }
  return matching;
}

int SealedTransportPeer::keyMismatchesAnswered() const { return state_->mismatchesAnswered; }

FakeReply SealedTransportPeer::unsealed(FakeReply reply) {
  return reply.withHeader(kPlainMarker, "1");
}

FakeReply SealedTransportPeer::keyMismatchReply(Mismatch form) {
  switch (form) {
    case Mismatch::status401Code4002:
      return FakeReply::json({{"code", 4002}, {"msg", "unknown session"}}, 401);
    case Mismatch::status400Code4003:
      return FakeReply::json({{"code", 4003}, {"msg", "cannot open"}}, 400);
    case Mismatch::status400Code4003Text:
      return FakeReply::json({{"code", "4003"}, {"msg", "cannot open"}}, 400);
  }
  return FakeReply::empty(500);
}

}  // namespace vorn::testing
