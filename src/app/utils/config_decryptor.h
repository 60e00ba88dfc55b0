#pragma once

#include <QByteArray>
#include <QString>
#include <utility>

namespace vorn {

// Opens the remote configuration document: standard Base64 of AES-256-CBC
// (PKCS7) under the build's key and iv, or the salted form that
// `openssl enc -aes-256-cbc -salt -md md5` writes, whose password is the key
// written as 64 lower-case hexadecimal digits.
class ConfigDecryptor {
 public:
  // `key` 32 bytes, `iv` 16 bytes (build settings).
  ConfigDecryptor(QByteArray key, QByteArray iv);

  // The document text (UTF-8, malformed sequences replaced by U+FFFD). Any
  // failure is the FormatError "配置文件解密失败，拒绝使用未验证内容".
  QString decrypt(const QString& text) const;

  // Two lower-case hexadecimal digits per byte.
  static QString bytesToHex(const QByteArray& bytes);
  // OpenSSL's EVP_BytesToKey over MD5 with one iteration: D1 = MD5(password ‖
  // salt), Di = MD5(Di-1 ‖ password ‖ salt), until 48 bytes; the key is bytes
  // 0..31, the iv bytes 32..47. An empty salt is left out.
  static std::pair<QByteArray, QByteArray> deriveKeyAndIv(const QByteArray& password,
                                                          const QByteArray& salt);
  // Opens the Base64 text of the salted form with `password`; fails with
  // FormatError "Salted 配置解密失败" and the reason.
  static QString decryptSalted(const QByteArray& password, const QString& text);

 private:
  QString decryptPlain(const QString& text) const;

  QByteArray key_;
  QByteArray iv_;
  QByteArray password_;
};

}  // namespace vorn
