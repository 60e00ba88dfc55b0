#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

struct evp_pkey_st;

namespace vorn {

// The service's RSA public key, read from the text of a PEM public-key block
// (SubjectPublicKeyInfo). Immutable and cheap to copy.
class RsaPublicKey {
 public:
  // Fails with platform::FormatError "E010: RSA 公钥为空或格式无效" when the
  // begin or end line of a public-key block is missing, and
  // "E010: RSA 公钥编码无效" when the block's content is not the Base64 of an
  // RSA SubjectPublicKeyInfo.
  static RsaPublicKey fromPem(const QString& pem);

  int modulusBits() const;
  // The largest input of one OAEP-SHA256 block: modulus bytes - 2 * 32 - 2
  // (190 with a 2048-bit key).
  int maxOaepInput() const;

  // RSAES-OAEP with SHA-256 as hash and as MGF1 hash, empty label: the input
  // in chunks of at most maxOaepInput() bytes, each chunk's cipher block as
  // standard Base64, the texts joined without separator.
  QString encryptOaepSha256Chunks(const QByteArray& data) const;

 private:
  explicit RsaPublicKey(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) {}
  QByteArray encryptBlock(const QByteArray& block) const;

  std::shared_ptr<evp_pkey_st> key_;
};

}  // namespace vorn
