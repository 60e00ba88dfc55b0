#include "support/service_crypto.h"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <memory>
#include <string>

namespace vorn::testing::service_crypto {
namespace {

constexpr int kAesKeySize = 32;
constexpr int kCbcIvSize = 16;
constexpr int kGcmNonceSize = 12;
constexpr int kGcmTagSize = 16;
constexpr int kSaltSize = 8;
constexpr char kSaltedMagic[] = "Salted__";

template <typename T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* pointer) const { Free(pointer); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, Deleter<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using Bio = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using Mac = std::unique_ptr<EVP_MAC, Deleter<EVP_MAC, EVP_MAC_free>>;
using MacContext = std::unique_ptr<EVP_MAC_CTX, Deleter<EVP_MAC_CTX, EVP_MAC_CTX_free>>;

[[noreturn]] void fail(const char* what) {
  std::string message = what;
  if (const unsigned long code = ERR_get_error(); code != 0) {
    char detail[256];
    ERR_error_string_n(code, detail, sizeof detail);
    message += ": ";
    message += detail;
  }
  ERR_clear_error();
  throw CryptoError(message);
}

void check(int result, const char* what) {
  if (result <= 0) fail(what);
}

unsigned char* bytes(QByteArray& data) { return reinterpret_cast<unsigned char*>(data.data()); }
const unsigned char* bytes(const QByteArray& data) {
  return reinterpret_cast<const unsigned char*>(data.constData());
}

void requireSize(const QByteArray& data, int size, const char* what) {
  if (data.size() != size) throw CryptoError(what);
}

CipherContext newCipherContext() {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) fail("cannot create a cipher context");
  return context;
}

QByteArray runCbc(const QByteArray& key, const QByteArray& iv, const QByteArray& input,
                  bool encrypt) {
  requireSize(key, kAesKeySize, "AES-256 key must be 32 bytes");
  requireSize(iv, kCbcIvSize, "AES-CBC iv must be 16 bytes");
  auto context = newCipherContext();
  check(EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytes(key), bytes(iv),
                          encrypt ? 1 : 0),
        "AES-CBC init failed");
  QByteArray output(input.size() + kCbcIvSize, Qt::Uninitialized);
  int written = 0;
  check(EVP_CipherUpdate(context.get(), bytes(output), &written, bytes(input),
                         static_cast<int>(input.size())),
        "AES-CBC update failed");
  int finalWritten = 0;
  check(EVP_CipherFinal_ex(context.get(), bytes(output) + written, &finalWritten),
        encrypt ? "AES-CBC encryption failed" : "AES-CBC bad padding");
  output.truncate(written + finalWritten);
  return output;
}

// Key and iv of the salted form, as `openssl enc -md md5` derives them.
std::pair<QByteArray, QByteArray> saltedKeyAndIv(const QByteArray& password,
                                                 const QByteArray& salt) {
  QByteArray key(kAesKeySize, Qt::Uninitialized);
  QByteArray iv(kCbcIvSize, Qt::Uninitialized);
  check(EVP_BytesToKey(EVP_aes_256_cbc(), EVP_md5(), bytes(salt), bytes(password),
                       static_cast<int>(password.size()), 1, bytes(key), bytes(iv)),
        "EVP_BytesToKey failed");
  return {key, iv};
}

QByteArray digest(const EVP_MD* type, const QByteArray& data) {
  QByteArray output(EVP_MD_get_size(type), Qt::Uninitialized);
  unsigned int written = 0;
  check(EVP_Digest(data.constData(), static_cast<size_t>(data.size()), bytes(output), &written,
                   type, nullptr),
        "digest failed");
  output.truncate(static_cast<int>(written));
  return output;
}

Bio memoryBio(const QByteArray& text) {
  Bio bio(BIO_new_mem_buf(text.constData(), static_cast<int>(text.size())));
  if (!bio) fail("cannot create a memory BIO");
  return bio;
}

KeyContext oaepContext(EVP_PKEY* key, bool encrypt) {
  KeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
  if (!context) fail("cannot create an RSA context");
  check(encrypt ? EVP_PKEY_encrypt_init(context.get()) : EVP_PKEY_decrypt_init(context.get()),
        "RSA init failed");
  check(EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_OAEP_PADDING), "RSA padding");
  check(EVP_PKEY_CTX_set_rsa_oaep_md(context.get(), EVP_sha256()), "RSA OAEP hash");
  check(EVP_PKEY_CTX_set_rsa_mgf1_md(context.get(), EVP_sha256()), "RSA MGF1 hash");
  return context;
}

}  // namespace

QByteArray randomBytes(int count) {
  QByteArray output(count, Qt::Uninitialized);
  check(RAND_bytes(bytes(output), count), "RAND_bytes failed");
  return output;
}

QByteArray sha256(const QByteArray& data) { return digest(EVP_sha256(), data); }

QByteArray md5(const QByteArray& data) { return digest(EVP_md5(), data); }

QByteArray hmacSha256(const QByteArray& key, const QByteArray& message) {
  Mac mac(EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr));
  if (!mac) fail("HMAC unavailable");
  MacContext context(EVP_MAC_CTX_new(mac.get()));
  if (!context) fail("cannot create an HMAC context");
  char digestName[] = "SHA256";
  const OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
      OSSL_PARAM_construct_end()};
  check(EVP_MAC_init(context.get(), bytes(key), static_cast<size_t>(key.size()), params),
        "HMAC init failed");
  check(EVP_MAC_update(context.get(), bytes(message), static_cast<size_t>(message.size())),
        "HMAC update failed");
  QByteArray output(32, Qt::Uninitialized);
  size_t written = 0;
  check(EVP_MAC_final(context.get(), bytes(output), &written, static_cast<size_t>(output.size())),
        "HMAC final failed");
  output.truncate(static_cast<int>(written));
  return output;
}

QByteArray pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt, int iterations,
                            int length) {
  if (iterations < 1) throw CryptoError("PBKDF2 needs at least one iteration");
  QByteArray output(length, Qt::Uninitialized);
  check(PKCS5_PBKDF2_HMAC(password.constData(), static_cast<int>(password.size()), bytes(salt),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(), length,
                          bytes(output)),
        "PBKDF2 failed");
  return output;
}

QByteArray aesCbcEncrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& plaintext) {
  return runCbc(key, iv, plaintext, true);
}

QByteArray aesCbcDecrypt(const QByteArray& key, const QByteArray& iv,
                         const QByteArray& ciphertext) {
  return runCbc(key, iv, ciphertext, false);
}

QByteArray opensslSaltedEncrypt(const QByteArray& password, const QByteArray& salt,
                                const QByteArray& plaintext) {
  requireSize(salt, kSaltSize, "the salt must be 8 bytes");
  const auto [key, iv] = saltedKeyAndIv(password, salt);
  return QByteArray(kSaltedMagic) + salt + aesCbcEncrypt(key, iv, plaintext);
}

QByteArray opensslSaltedEncrypt(const QByteArray& password, const QByteArray& plaintext) {
  return opensslSaltedEncrypt(password, randomBytes(kSaltSize), plaintext);
}

QByteArray opensslSaltedDecrypt(const QByteArray& password, const QByteArray& data) {
  const int headerSize = static_cast<int>(sizeof kSaltedMagic - 1) + kSaltSize;
  if (data.size() < headerSize || !data.startsWith(kSaltedMagic)) {
    throw CryptoError("not the salted form");
  }
  const auto [key, iv] = saltedKeyAndIv(password, data.mid(headerSize - kSaltSize, kSaltSize));
  return aesCbcDecrypt(key, iv, data.mid(headerSize));
}

QByteArray aesGcmSeal(const QByteArray& key, const QByteArray& nonce, const QByteArray& plaintext) {
  requireSize(key, kAesKeySize, "AES-256 key must be 32 bytes");
  requireSize(nonce, kGcmNonceSize, "AES-GCM nonce must be 12 bytes");
  auto context = newCipherContext();
  check(EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr),
        "AES-GCM init failed");
  check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr),
        "AES-GCM nonce length");
  check(EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)),
        "AES-GCM key");
  QByteArray ciphertext(plaintext.size(), Qt::Uninitialized);
  int written = 0;
  if (!plaintext.isEmpty()) {
    check(EVP_EncryptUpdate(context.get(), bytes(ciphertext), &written, bytes(plaintext),
                            static_cast<int>(plaintext.size())),
          "AES-GCM update failed");
  }
  int finalWritten = 0;
  check(EVP_EncryptFinal_ex(context.get(), bytes(ciphertext) + written, &finalWritten),
        "AES-GCM final failed");
  ciphertext.truncate(written + finalWritten);
  QByteArray tag(kGcmTagSize, Qt::Uninitialized);
  check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, tag.data()),
        "AES-GCM tag");
  return nonce + ciphertext + tag;
}

QByteArray aesGcmSeal(const QByteArray& key, const QByteArray& plaintext) {
  return aesGcmSeal(key, randomBytes(kGcmNonceSize), plaintext);
}

QByteArray aesGcmOpen(const QByteArray& key, const QByteArray& sealed) {
  requireSize(key, kAesKeySize, "AES-256 key must be 32 bytes");
  if (sealed.size() < kGcmNonceSize + kGcmTagSize) throw CryptoError("AES-GCM input too short");
  const QByteArray nonce = sealed.left(kGcmNonceSize);
  const QByteArray ciphertext =
      sealed.mid(kGcmNonceSize, sealed.size() - kGcmNonceSize - kGcmTagSize);
  QByteArray tag = sealed.right(kGcmTagSize);
  auto context = newCipherContext();
  check(EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr),
        "AES-GCM init failed");
  check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr),
        "AES-GCM nonce length");
  check(EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)),
        "AES-GCM key");
  QByteArray plaintext(ciphertext.size(), Qt::Uninitialized);
  int written = 0;
  if (!ciphertext.isEmpty()) {
    check(EVP_DecryptUpdate(context.get(), bytes(plaintext), &written, bytes(ciphertext),
                            static_cast<int>(ciphertext.size())),
          "AES-GCM update failed");
  }
  check(EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag.data()),
        "AES-GCM tag");
  int finalWritten = 0;
  if (EVP_DecryptFinal_ex(context.get(), bytes(plaintext) + written, &finalWritten) <= 0) {
    ERR_clear_error();
    throw CryptoError("AES-GCM tag does not verify");
  }
  plaintext.truncate(written + finalWritten);
  return plaintext;
}

QByteArray rsaOaepSha256Decrypt(const QByteArray& privateKeyPem, const QByteArray& ciphertext) {
  auto bio = memoryBio(privateKeyPem);
  Key key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key) fail("unreadable RSA private key");
  auto context = oaepContext(key.get(), false);
  size_t size = 0;
  check(EVP_PKEY_decrypt(context.get(), nullptr, &size, bytes(ciphertext),
                         static_cast<size_t>(ciphertext.size())),
        "RSA-OAEP decryption failed");
  QByteArray plaintext(static_cast<qsizetype>(size), Qt::Uninitialized);
  check(EVP_PKEY_decrypt(context.get(), bytes(plaintext), &size, bytes(ciphertext),
                         static_cast<size_t>(ciphertext.size())),
        "RSA-OAEP decryption failed");
  plaintext.truncate(static_cast<qsizetype>(size));
  return plaintext;
}

QByteArray rsaOaepSha256Encrypt(const QByteArray& publicKeyPem, const QByteArray& plaintext) {
  auto bio = memoryBio(publicKeyPem);
  Key key(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
  if (!key) fail("unreadable RSA public key");
  auto context = oaepContext(key.get(), true);
  size_t size = 0;
  check(EVP_PKEY_encrypt(context.get(), nullptr, &size, bytes(plaintext),
                         static_cast<size_t>(plaintext.size())),
        "RSA-OAEP encryption failed");
  QByteArray ciphertext(static_cast<qsizetype>(size), Qt::Uninitialized);
  check(EVP_PKEY_encrypt(context.get(), bytes(ciphertext), &size, bytes(plaintext),
                         static_cast<size_t>(plaintext.size())),
        "RSA-OAEP encryption failed");
  ciphertext.truncate(static_cast<qsizetype>(size));
  return ciphertext;
}

}  // namespace vorn::testing::service_crypto
