#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include "platform/core/json.h"
#include <optional>

#include "app/crypto/exchange_payload.h"
#include "app/crypto/rsa_public_key.h"
#include "app/crypto/session_key_snapshot.h"

namespace vorn {

// The window's encryption session (two 32-byte keys and their expiry, in
// memory only) and the cryptographic steps of the key exchange. The static
// members are the client's primitives over OpenSSL; they keep no state and
// may run on a worker.
//
// One per window. Keys are never written to disk or to the log.
class NativeCrypto {
 public:
  // Milliseconds since 1970; the session's validity is measured with it.
  using Clock = std::function<qint64()>;

  static constexpr int kKeySize = 32;
  // A session stops being valid this long before its expiry.
  static constexpr qint64 kValidityMarginMs = 30'000;

  // `rsaPublicKeyPem`: the service's public key, parsed on first use.
  // `challengeKey`: a text whose UTF-8 bytes key the challenge response.
  NativeCrypto(QString rsaPublicKeyPem, QString challengeKey, Clock clock = {});

  // Session.
  // Both keys present and 32 bytes, and (when an expiry is set) now strictly
  // earlier than the expiry minus 30 s.
  bool hasValidSession() const;
  // Fails with "E004: 没有有效会话密钥" without a valid session.
  SessionKeySnapshot getSessionKeySnapshot() const;
  // Milliseconds since 1970; fails with "加密会话已过期" when the session is not
  // valid or has no expiry.
  qint64 getSessionExpiresAt() const;
  // Installs a copy of another window's session; fails with "加密会话密钥长度无效"
  // (and keeps the session as it was) unless both keys decode to 32 bytes.
  void useSessionKeySnapshot(const SessionKeySnapshot& snapshot, std::optional<qint64> expiresAtMs);
  void clearSession();

  // Exchange.
  // Fresh temp key and wrapping key; `challenge` may be empty (no challenge).
  // Fails with the E010 texts of RsaPublicKey::fromPem when the built-in key
  // is unusable.
  ExchangePayload buildExchangePayload(const QString& challenge, const QString& deviceId);
  // Opens the service's answer with the temp key and installs its keys and
  // expiry; false (and no session left) on any failure.
  bool storeExchangeResult(const QString& answer, const QString& tempKey);
  // The parsed public key (parsed and kept on first use).
  const RsaPublicKey& rsaPublicKey();

  // Lower-case hex HMAC-SHA256 under the UTF-8 bytes of `challengeKey` of the
  // UTF-8 text challenge + "|" + device id.
  static QString challengeResponse(const QString& challengeKey, const QString& challenge,
                                   const QString& deviceId);
  // The "expires_at" of an exchange answer as milliseconds since 1970: a
  // number (truncated) or a text holding an integer; a whole value above
  // 99999999999 is milliseconds, any other seconds. Absent or unparsable:
  // none. A value outside the range of dates fails with FormatError.
  static std::optional<qint64> readExpiresAt(const vorn::Json& answer);

  // Primitives.
  static QByteArray randomBytes(int count);
  static QByteArray sha256(const QByteArray& data);
  static QByteArray md5(const QByteArray& data);
  static QByteArray hmacSha256(const QByteArray& key, const QByteArray& message);
  // Fails with InvalidArgumentError "Iteration count must be at least 1."
  static QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt,
                                     int iterations, int length);
  // AES-256-CBC with PKCS7 padding; key 32 bytes, iv 16 bytes. Decryption
  // fails with FormatError when the padding does not check out.
  static QByteArray aesCbcEncrypt(const QByteArray& key, const QByteArray& iv,
                                  const QByteArray& plaintext);
  static QByteArray aesCbcDecrypt(const QByteArray& key, const QByteArray& iv,
                                  const QByteArray& ciphertext);
  // AES-256-GCM, 12-byte nonce, 16-byte tag, no associated data, in the form
  // nonce ‖ ciphertext ‖ tag. The key must be 32 bytes ("AES key must be 32
  // bytes"); opening needs at least 29 bytes ("AES ciphertext too short") and
  // fails when the tag does not verify.
  static QByteArray aesGcmSeal(const QByteArray& key, const QByteArray& nonce,
                               const QByteArray& plaintext);
  static QByteArray aesGcmOpen(const QByteArray& key, const QByteArray& sealed);
  // aesGcmOpen() without a copy: `sealed` becomes the plaintext when the tag verifies (and is
  // left garbled when it does not).
  static void aesGcmOpenInPlace(const QByteArray& key, QByteArray& sealed);
  // Standard Base64 of the sealed form, with a fresh nonce.
  static QString aesGcmEncrypt(const QByteArray& key, const QByteArray& plaintext);
  // Opens the Base64 (either alphabet, padding optional) sealed form.
  static QByteArray aesGcmDecrypt(const QByteArray& key, const QString& text);
  // Trims, maps "-" to "+" and "_" to "/", pads with "=", decodes standard
  // Base64; fails with FormatError "Invalid Base64 text".
  static QByteArray lenientBase64Decode(const QString& text);
  // The same for Base64 held as bytes (UTF-8), without the detour through UTF-16.
  static QByteArray lenientBase64Decode(QByteArrayView text);

 private:
  struct Session {
    QByteArray aesKey;
    QByteArray hmacKey;
    std::optional<qint64> expiresAtMs;
  };

  qint64 now() const;
  static bool isValid(const Session& session, qint64 nowMs);
  bool openAndInstall(const QString& answer, const QString& tempKey);

  QString rsaPublicKeyPem_;
  QString challengeKey_;
  Clock clock_;
  Session session_;
  std::optional<RsaPublicKey> rsaPublicKey_;
};

}  // namespace vorn
