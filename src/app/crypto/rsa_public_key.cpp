#include "app/crypto/rsa_public_key.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <QStringList>

#include "platform/core/errors.h"

namespace vorn {
namespace {

using platform::Error;
using platform::FormatError;

const QString kBeginMarker = QStringLiteral("-----BEGIN PUBLIC KEY-----");
const QString kEndMarker = QStringLiteral("-----END PUBLIC KEY-----");
constexpr int kSha256Size = 32;

[[noreturn]] void badEncoding() { throw FormatError(QStringLiteral("E010: RSA 公钥编码无效")); }

// The Base64 lines between the markers, joined.
QByteArray pemBody(const QString& pem) {
  if (!pem.contains(kBeginMarker) || !pem.contains(kEndMarker)) {
    throw FormatError(QStringLiteral("E010: RSA 公钥为空或格式无效"));
  }
  QString text = pem;
  text.remove(QLatin1Char('\r'));
  QString joined;
  for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
    const QString line = rawLine.trimmed();
    if (line.isEmpty() || line.startsWith(kBeginMarker) || line.startsWith(kEndMarker)) continue;
    joined += line;
  }
  const auto decoded =
      QByteArray::fromBase64Encoding(joined.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty()) badEncoding();
  return decoded.decoded;
}

struct KeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

}  // namespace

RsaPublicKey RsaPublicKey::fromPem(const QString& pem) {
  const QByteArray der = pemBody(pem);
  const auto* cursor = reinterpret_cast<const unsigned char*>(der.constData());
  EVP_PKEY* key = d2i_PUBKEY(nullptr, &cursor, der.size());
  if (key == nullptr) badEncoding();
  std::shared_ptr<evp_pkey_st> owned(key, EVP_PKEY_free);
  if (EVP_PKEY_is_a(key, "RSA") != 1 ||
      cursor != reinterpret_cast<const unsigned char*>(der.constData() + der.size())) {
    badEncoding();
  }
  return RsaPublicKey(std::move(owned));
}

int RsaPublicKey::modulusBits() const { return EVP_PKEY_get_bits(key_.get()); }

int RsaPublicKey::maxOaepInput() const { return (modulusBits() + 7) / 8 - 2 * kSha256Size - 2; }

QString RsaPublicKey::encryptOaepSha256Chunks(const QByteArray& data) const {
  const int chunk = maxOaepInput();
  QString out;
  for (qsizetype offset = 0; offset < data.size(); offset += chunk) {
    out += QString::fromLatin1(encryptBlock(data.mid(offset, chunk)).toBase64());
  }
  return out;
}

QByteArray RsaPublicKey::encryptBlock(const QByteArray& block) const {
  std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> context(
      EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr));
  if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
      EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING) != 1 ||
      EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()) != 1 ||
      EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()) != 1) {
    throw Error("RSA-OAEP set-up failed");
  }
  const auto* input = reinterpret_cast<const unsigned char*>(block.constData());
  size_t size = 0;
  if (EVP_PKEY_encrypt(context.get(), nullptr, &size, input, block.size()) != 1) {
    throw Error("RSA-OAEP encryption failed");
  }
  QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (EVP_PKEY_encrypt(context.get(), reinterpret_cast<unsigned char*>(out.data()), &size, input,
                       block.size()) != 1) {
    throw Error("RSA-OAEP encryption failed");
  }
  out.resize(static_cast<qsizetype>(size));
  return out;
}

}  // namespace vorn
