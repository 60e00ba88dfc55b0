#include "app/crypto/sealed_message.h"

#include "app/crypto/native_crypto.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"

namespace vorn {

namespace {

constexpr int kNonceSize = 12;
constexpr int kTraceSize = 16;

QByteArray decodeKey(const QString& text) {
  const QByteArray key = NativeCrypto::lenientBase64Decode(text);
  if (key.size() != NativeCrypto::kKeySize) {
    throw platform::InvalidArgumentError("AES key must be 32 bytes");
  }
  return key;
}

void requireUtf8(const QByteArray& plaintext) {
  if (!plaintext.isValidUtf8()) throw platform::FormatError("the sealed reply is not UTF-8 text");
}

// Base64 decoded into a buffer of its own, then decrypted in that buffer.
QByteArray decrypt(QByteArrayView bundle, const QString& aesKey) {
  const QByteArray key = decodeKey(aesKey);
  QByteArray plaintext = NativeCrypto::lenientBase64Decode(bundle);
  NativeCrypto::aesGcmOpenInPlace(key, plaintext);
  return plaintext;
}

}  // namespace

EncryptedPayload SealedMessage::seal(const SessionKeySnapshot& keys, const QByteArray& plaintext,
                                     qint64 nowMs) {
  const QByteArray aesKey = decodeKey(keys.aesKey);
  const QByteArray hmacKey = decodeKey(keys.hmacKey);
  QByteArray bundle =
      NativeCrypto::aesGcmSeal(aesKey, NativeCrypto::randomBytes(kNonceSize), plaintext).toBase64();
  const QByteArray time = QByteArray::number(nowMs);
  const QByteArray trace = NativeCrypto::randomBytes(kTraceSize).toHex();
  // The signed text is c + t + n, all ASCII, built as bytes.
  QByteArray signedText;
  signedText.reserve(bundle.size() + time.size() + trace.size());
  signedText.append(bundle).append(time).append(trace);

  EncryptedPayload payload;
  payload.s = QString::fromLatin1(NativeCrypto::hmacSha256(hmacKey, signedText).toHex());
  payload.c = std::move(bundle);
  payload.t = QString::fromLatin1(time);
  payload.n = QString::fromLatin1(trace);
  payload.keys = keys;
  return payload;
}

QByteArray SealedMessage::open(QByteArrayView bundle, const QString& aesKey) {
  QByteArray plaintext = decrypt(bundle, aesKey);
  requireUtf8(plaintext);
  return plaintext;
}

OpenedReply SealedMessage::openReply(QByteArrayView bundle, const QString& aesKey,
                                     platform::ResponseType type) {
  OpenedReply reply;
  reply.plaintext = decrypt(bundle, aesKey);
  switch (type) {
    case platform::ResponseType::bytes:
      requireUtf8(reply.plaintext);
      break;
    case platform::ResponseType::text:
      requireUtf8(reply.plaintext);
      reply.data = reply.plaintext.toStdString();
      break;
    case platform::ResponseType::json:
      // The parse accepts UTF-8 only, so a reply that parses needs no check of its own.
      if (reply.plaintext.isEmpty()) break;
      if (std::optional<Json> data = tryParseJson(byteView(reply.plaintext))) {
        reply.data = std::move(*data);
      } else {
        requireUtf8(reply.plaintext);
        throw platform::FormatError("the opened reply is not JSON");
      }
      break;
  }
  return reply;
}

}  // namespace vorn
