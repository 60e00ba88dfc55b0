#pragma once

#include <QByteArray>
#include <stdexcept>

// The service side's cryptography, on OpenSSL EVP. Written apart from the
// client's code on purpose: both are checked against the same known-answer
// vectors, so a mistake shared by the two cannot hide.
namespace vorn::testing::service_crypto {

// Any failure of the primitives below: bad key length, bad padding, a GCM tag
// that does not verify, an unreadable key.
class CryptoError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

QByteArray randomBytes(int count);

QByteArray sha256(const QByteArray& data);
QByteArray md5(const QByteArray& data);
QByteArray hmacSha256(const QByteArray& key, const QByteArray& message);
QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int length);

// AES-256-CBC with PKCS7 padding; key 32 bytes, iv 16 bytes.
QByteArray aesCbcEncrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& plaintext);
QByteArray aesCbcDecrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& ciphertext);

// The layout `openssl enc -aes-256-cbc -salt -md md5` writes (before Base64):
// "Salted__", the 8-byte salt, then the ciphertext under the key and iv that
// EVP_BytesToKey derives with MD5 and one iteration from password and salt.
QByteArray opensslSaltedEncrypt(const QByteArray& password, const QByteArray& salt,
                                const QByteArray& plaintext);
QByteArray opensslSaltedEncrypt(const QByteArray& password, const QByteArray& plaintext);
QByteArray opensslSaltedDecrypt(const QByteArray& password, const QByteArray& data);

// AES-256-GCM with a 12-byte nonce, a 16-byte tag and no associated data;
// the sealed form is nonce ‖ ciphertext ‖ tag.
QByteArray aesGcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext);
QByteArray aesGcmSeal(const QByteArray& key, const QByteArray& plaintext);
QByteArray aesGcmOpen(const QByteArray& key, const QByteArray& sealed);

// RSAES-OAEP with SHA-256 as hash and MGF1 hash, empty label. The keys are
// PEM texts: PKCS#8 or traditional private key, SubjectPublicKeyInfo public key.
QByteArray rsaOaepSha256Decrypt(const QByteArray& privateKeyPem, const QByteArray& ciphertext);
QByteArray rsaOaepSha256Encrypt(const QByteArray& publicKeyPem, const QByteArray& plaintext);

}  // namespace vorn::testing::service_crypto
