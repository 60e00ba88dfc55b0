#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "app/crypto/session_key_snapshot.h"
#include "platform/core/json.h"
#include "platform/http/request_options.h"

namespace vorn {

// A sealed request body and its signature.
struct EncryptedPayload {
  QByteArray c;             // Base64 of nonce ‖ AES-256-GCM ciphertext ‖ tag
  QString s;                // lower-case hex HMAC-SHA256 of c + t + n under the HMAC key
  QString n;                // 16 random bytes as 32 lower-case hex digits
  QString t;                // milliseconds since 1970, decimal
  SessionKeySnapshot keys;  // the session it was sealed with
};

// An opened sealed reply.
struct OpenedReply {
  QByteArray plaintext;
  // By the response type: the parsed JSON, the text as a JSON string, or null
  // for bytes.
  vorn::Json data;
};

// The cryptography of the sealed transport. Pure functions of their
// arguments, safe on a worker.
class SealedMessage {
 public:
  // Seals `plaintext` under the snapshot's keys at `nowMs`. Fails with
  // "AES key must be 32 bytes" (either key of another length) or with the
  // random source's failure.
  static EncryptedPayload seal(const SessionKeySnapshot& keys, const QByteArray& plaintext,
                               qint64 nowMs);
  // Opens a sealed reply: `bundle` is Base64 (either alphabet, padding
  // optional, as UTF-8 bytes) of nonce ‖ ciphertext ‖ tag under the
  // snapshot's AES key; the plaintext must be UTF-8. Fails with FormatError
  // when the bundle is too short, its tag does not verify or its text is not
  // UTF-8.
  static QByteArray open(QByteArrayView bundle, const QString& aesKey);
  // open(), then the plaintext as the response type gives it; a JSON reply
  // that does not parse fails with FormatError.
  static OpenedReply openReply(QByteArrayView bundle, const QString& aesKey,
                               platform::ResponseType type);
};

}  // namespace vorn
