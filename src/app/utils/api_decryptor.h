#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include "platform/core/json.h"

namespace vorn {

class ApiConfig;

// Opens the encrypted "result" of the desktop metadata document: an optional
// "enc:" prefix, then standard Base64 of AES-256-CBC (PKCS7) whose key and iv
// come from PBKDF2-HMAC-SHA256 over the security settings. The settings are
// the configuration document's "security" object when it has one (read anew
// on every call), else the defaults: enabled, the build's seed and salt, 5000
// iterations. A document's object replaces the defaults as a whole.
class ApiDecryptor {
 public:
  static constexpr int kDefaultIterations = 5000;
  // The count comes from the remote document; a larger one is refused rather
  // than letting it hold a thread for minutes.
  static constexpr int kMaxIterations = 10'000'000;

  ApiDecryptor(const ApiConfig& config, QString defaultSeed, QString defaultSalt);

  // Fails with StateError "API 业务数据解密未启用" when "enabled" is false,
  // "API 业务数据解密参数不完整" when the seed or salt is missing or empty,
  // "API 业务数据解密迭代次数超过上限 10000000" for a count above
  // kMaxIterations, and with the primitives' errors for a count below 1, bad
  // Base64 or bad padding. Blocks for the key derivation: on the event loop,
  // use decryptOnWorker.
  QString decrypt(const QString& text) const;
  // The same with the derivation and the decryption on a worker; the settings
  // are read when called.
  QCoro::Task<QString> decryptOnWorker(QString text) const;

  // The same with explicit settings (a string-keyed map).
  static QString decrypt(const QString& text, const vorn::Json& security);
  static QCoro::Task<QString> decryptOnWorker(QString text, vorn::Json security);
  vorn::Json defaults() const;
  // An integer above 0 as it is; anything else written as text and parsed as
  // a whole decimal integer; 5000 when that fails. Absent reads as "".
  static int readIterations(const vorn::Json* value);

 private:
  const ApiConfig& config_;
  QString defaultSeed_;
  QString defaultSalt_;
};

}  // namespace vorn
