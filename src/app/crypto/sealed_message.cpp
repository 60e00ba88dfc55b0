#include "app/crypto/sealed_message.h"

#include <QStringDecoder>

#include "app/crypto/native_crypto.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"

namespace vorn {

using Json = vorn::Json;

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

QString strictUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) throw platform::FormatError("the sealed reply is not UTF-8 text");
  return text;
}

}  // namespace

EncryptedPayload SealedMessage::seal(const SessionKeySnapshot& keys, const QByteArray& plaintext,
                                     qint64 nowMs) {
  const QByteArray aesKey = decodeKey(keys.aesKey);
  const QByteArray hmacKey = decodeKey(keys.hmacKey);
  const QByteArray bundle =
      NativeCrypto::aesGcmSeal(aesKey, NativeCrypto::randomBytes(kNonceSize), plaintext)
          .toBase64();
  const QByteArray time = QByteArray::number(nowMs);
  const QByteArray trace = NativeCrypto::randomBytes(kTraceSize).toHex();
  // The signed text is c + t + n, all ASCII: built once as bytes, since a
  // large body would otherwise be copied through UTF-16 and back.
  QByteArray signedText;
  signedText.reserve(bundle.size() + time.size() + trace.size());
  signedText.append(bundle).append(time).append(trace);

  EncryptedPayload payload;
  payload.s = QString::fromLatin1(NativeCrypto::hmacSha256(hmacKey, signedText).toHex());
  payload.c = QString::fromLatin1(bundle);
  payload.t = QString::fromLatin1(time);
  payload.n = QString::fromLatin1(trace);
  payload.keys = keys;
  return payload;
}

QByteArray SealedMessage::open(const QString& bundle, const QString& aesKey) {
  QByteArray plaintext = NativeCrypto::aesGcmDecrypt(decodeKey(aesKey), bundle);
  strictUtf8(plaintext);
  return plaintext;
}

OpenedReply SealedMessage::openReply(const QString& bundle, const QString& aesKey,
                                     platform::ResponseType type) {
  OpenedReply reply;
  reply.plaintext = open(bundle, aesKey);
  switch (type) {
    case platform::ResponseType::bytes:
      break;
    case platform::ResponseType::text:
      reply.data = reply.plaintext.toStdString();
      break;
    case platform::ResponseType::json:
      if (reply.plaintext.isEmpty()) break;
      if (std::optional<Json> data = tryParseJson(byteView(reply.plaintext))) {
        reply.data = std::move(*data);
      } else {
        throw platform::FormatError("the opened reply is not JSON");
      }
      break;
  }
  return reply;
}

}  // namespace vorn
