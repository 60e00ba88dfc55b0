#include "app/utils/config_decryptor.h"

#include "app/crypto/native_crypto.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {

using platform::FormatError;

const QString kSaltedPrefix = QStringLiteral("U2FsdGVkX1");
constexpr int kSaltedHeaderSize = 16;  // "Salted__" and the 8-byte salt
constexpr int kDerivedSize = 48;

QByteArray strictBase64(const QString& text) {
  const auto decoded =
      QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw FormatError("Invalid Base64 text");
  return decoded.decoded;
}

}  // namespace

ConfigDecryptor::ConfigDecryptor(QByteArray key, QByteArray iv)
    : key_(std::move(key)), iv_(std::move(iv)), password_(bytesToHex(key_).toUtf8()) {}

QString ConfigDecryptor::decrypt(const QString& text) const {
  try {
    if (text.startsWith(kSaltedPrefix)) return decryptSalted(password_, text);
    return decryptPlain(text);
  } catch (const std::exception&) {
    throw FormatError(QStringLiteral("配置文件解密失败，拒绝使用未验证内容"));
  }
}

QString ConfigDecryptor::decryptPlain(const QString& text) const {
  return QString::fromUtf8(NativeCrypto::aesCbcDecrypt(key_, iv_, strictBase64(text)));
}

QString ConfigDecryptor::decryptSalted(const QByteArray& password, const QString& text) {
  try {
    const QByteArray raw = strictBase64(text);
    if (raw.size() < kSaltedHeaderSize) throw FormatError("数据格式不正确，长度不足");
    // Bytes 0..7 are the "Salted__" header and are not compared.
    const QByteArray salt = raw.mid(8, 8);
    const auto [key, iv] = deriveKeyAndIv(password, salt);
    return QString::fromUtf8(NativeCrypto::aesCbcDecrypt(key, iv, raw.mid(kSaltedHeaderSize)));
  } catch (const std::exception& error) {
    throw FormatError(QStringLiteral("Salted 配置解密失败: ") + QString::fromUtf8(error.what()));
  }
}

QString ConfigDecryptor::bytesToHex(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toHex());
}

std::pair<QByteArray, QByteArray> ConfigDecryptor::deriveKeyAndIv(const QByteArray& password,
                                                                  const QByteArray& salt) {
  QByteArray derived;
  QByteArray block;
  while (derived.size() < kDerivedSize) {
    block = NativeCrypto::md5(block + password + salt);
    derived += block;
  }
  return {derived.left(32), derived.mid(32, 16)};
}

}  // namespace vorn
