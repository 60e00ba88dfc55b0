// The client's cryptographic primitives over OpenSSL's EVP interface.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>

#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "app/crypto/native_crypto.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {

using platform::Error;
using platform::FormatError;
using platform::InvalidArgumentError;

constexpr int kCbcIvSize = 16;
constexpr int kGcmNonceSize = 12;
constexpr int kGcmTagSize = 16;

struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytes(const QByteArray& data) {
  return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytes(QByteArray& data) { return reinterpret_cast<unsigned char*>(data.data()); }

CipherContext newCipherContext() {
  CipherContext context(EVP_CIPHER_CTX_new());
  if (!context) throw Error("cannot create a cipher context");
  return context;
}

void requireAesKey(const QByteArray& key) {
  if (key.size() != NativeCrypto::kKeySize) {
    throw InvalidArgumentError("AES key must be 32 bytes");
  }
}

// The value of each Base64 digit of either alphabet; 0xFF for anything else.
constexpr std::array<unsigned char, 256> base64Digits() {
  std::array<unsigned char, 256> digits{};
  for (auto& digit : digits) digit = 0xFF;
  constexpr std::string_view kStandard =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t index = 0; index < kStandard.size(); ++index) {
    digits[static_cast<unsigned char>(kStandard[index])] = static_cast<unsigned char>(index);
  }
  digits['-'] = 62;
  digits['_'] = 63;
  return digits;
}

// Base64 of either alphabet (mixed too), trimmed already. Padding is
// optional: the text counts as padded with "=" to a multiple of four, and one
// or two "=" may close it, nothing else; leftover bits are dropped. None when
// it is not Base64.
std::optional<QByteArray> decodeLenientBase64(QByteArrayView text) {
  static constexpr std::array<unsigned char, 256> kDigits = base64Digits();
  const qsizetype padded = (text.size() + 3) / 4 * 4;
  qsizetype digits = text.size();
  while (digits > 0 && text[digits - 1] == '=') --digits;
  if (padded - digits > 2) return std::nullopt;

  const auto* in = reinterpret_cast<const unsigned char*>(text.data());
  QByteArray out(digits * 6 / 8, Qt::Uninitialized);
  auto* to = reinterpret_cast<unsigned char*>(out.data());
  unsigned char invalid = 0;
  qsizetype at = 0;
  // Whole groups without a branch per digit; an invalid digit (0xFF) sets the high bit.
  for (; at + 4 <= digits; at += 4) {
    const unsigned char a = kDigits[in[at]], b = kDigits[in[at + 1]], c = kDigits[in[at + 2]],
                        d = kDigits[in[at + 3]];
    invalid |= a | b | c | d;
    const std::uint32_t group = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) |
                                (std::uint32_t{c} << 6) | std::uint32_t{d};
    *to++ = static_cast<unsigned char>(group >> 16);
    *to++ = static_cast<unsigned char>(group >> 8);
    *to++ = static_cast<unsigned char>(group);
  }
  std::uint32_t rest = 0;
  const qsizetype restDigits = digits - at;
  for (; at < digits; ++at) {
    invalid |= kDigits[in[at]];
    rest = (rest << 6) | (kDigits[in[at]] & 0x3F);
  }
  if (restDigits == 2) {
    *to++ = static_cast<unsigned char>(rest >> 4);
  } else if (restDigits == 3) {
    *to++ = static_cast<unsigned char>(rest >> 10);
    *to++ = static_cast<unsigned char>(rest >> 2);
  }
  if ((invalid & 0x80) != 0) return std::nullopt;
  return out;
}

QByteArray digest(const EVP_MD* algorithm, const QByteArray& data) {
  QByteArray out(EVP_MD_get_size(algorithm), Qt::Uninitialized);
  unsigned int size = 0;
  if (EVP_Digest(data.constData(), data.size(), bytes(out), &size, algorithm, nullptr) != 1) {
    throw Error("digest failed");
  }
  out.resize(size);
  return out;
}

QByteArray aesCbc(const QByteArray& key, const QByteArray& iv, const QByteArray& input,
                  bool encrypt) {
  requireAesKey(key);
  if (iv.size() != kCbcIvSize) throw InvalidArgumentError("AES-CBC iv must be 16 bytes");
  CipherContext context = newCipherContext();
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, bytes(key), bytes(iv),
                        encrypt ? 1 : 0) != 1) {
    throw Error("AES-CBC set-up failed");
  }
  QByteArray out(input.size() + kCbcIvSize, Qt::Uninitialized);
  int written = 0;
  int last = 0;
  if (EVP_CipherUpdate(context.get(), bytes(out), &written, bytes(input), input.size()) != 1 ||
      EVP_CipherFinal_ex(context.get(), bytes(out) + written, &last) != 1) {
    if (encrypt) throw Error("AES-CBC encryption failed");
    throw FormatError("AES-CBC decryption failed: bad padding or length");
  }
  out.resize(written + last);
  return out;
}

}  // namespace

QByteArray NativeCrypto::randomBytes(int count) {
  QByteArray out(count, Qt::Uninitialized);
  if (count > 0 && RAND_bytes(bytes(out), count) != 1) {
    throw Error("the secure random source failed");
  }
  return out;
}

QByteArray NativeCrypto::sha256(const QByteArray& data) { return digest(EVP_sha256(), data); }

QByteArray NativeCrypto::md5(const QByteArray& data) { return digest(EVP_md5(), data); }

QByteArray NativeCrypto::hmacSha256(const QByteArray& key, const QByteArray& message) {
  QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
  unsigned int size = 0;
  // HMAC() needs a non-null key pointer even for an empty key.
  static const unsigned char kEmpty = 0;
  if (HMAC(EVP_sha256(), key.isEmpty() ? &kEmpty : bytes(key), key.size(), bytes(message),
           message.size(), bytes(out), &size) == nullptr) {
    throw Error("HMAC-SHA256 failed");
  }
  out.resize(size);
  return out;
}

QByteArray NativeCrypto::pbkdf2HmacSha256(const QByteArray& password, const QByteArray& salt,
                                          int iterations, int length) {
  if (iterations < 1) throw InvalidArgumentError("Iteration count must be at least 1.");
  if (length < 1) throw InvalidArgumentError("PBKDF2 length must be at least 1");
  QByteArray out(length, Qt::Uninitialized);
  if (PKCS5_PBKDF2_HMAC(password.constData(), password.size(), bytes(salt), salt.size(), iterations,
                        EVP_sha256(), length, bytes(out)) != 1) {
    throw Error("PBKDF2 failed");
  }
  return out;
}

QByteArray NativeCrypto::aesCbcEncrypt(const QByteArray& key, const QByteArray& iv,
                                       const QByteArray& plaintext) {
  return aesCbc(key, iv, plaintext, true);
}

QByteArray NativeCrypto::aesCbcDecrypt(const QByteArray& key, const QByteArray& iv,
                                       const QByteArray& ciphertext) {
  return aesCbc(key, iv, ciphertext, false);
}

QByteArray NativeCrypto::aesGcmSeal(const QByteArray& key, const QByteArray& nonce,
                                    const QByteArray& plaintext) {
  requireAesKey(key);
  if (nonce.size() != kGcmNonceSize) throw InvalidArgumentError("AES-GCM nonce must be 12 bytes");
  CipherContext context = newCipherContext();
  QByteArray out = nonce;
  out.resize(kGcmNonceSize + plaintext.size() + kGcmTagSize);
  unsigned char* cipher = bytes(out) + kGcmNonceSize;
  int written = 0;
  int last = 0;
  if (EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytes(key), bytes(nonce)) != 1 ||
      EVP_EncryptUpdate(context.get(), cipher, &written, bytes(plaintext), plaintext.size()) != 1 ||
      EVP_EncryptFinal_ex(context.get(), cipher + written, &last) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize,
                          cipher + written + last) != 1) {
    throw Error("AES-GCM encryption failed");
  }
  return out;
}

QByteArray NativeCrypto::aesGcmOpen(const QByteArray& key, const QByteArray& sealed) {
  QByteArray plaintext = sealed;
  aesGcmOpenInPlace(key, plaintext);
  return plaintext;
}

void NativeCrypto::aesGcmOpenInPlace(const QByteArray& key, QByteArray& sealed) {
  requireAesKey(key);
  if (sealed.size() < kGcmNonceSize + kGcmTagSize + 1) {
    throw FormatError("AES ciphertext too short");
  }
  const int cipherSize = static_cast<int>(sealed.size()) - kGcmNonceSize - kGcmTagSize;
  unsigned char* nonce = bytes(sealed);
  // OpenSSL decrypts in place when input and output are the same bytes (not merely
  // overlapping), so the plaintext replaces the ciphertext and moves to the front afterwards.
  unsigned char* cipher = nonce + kGcmNonceSize;
  unsigned char* tag = cipher + cipherSize;
  CipherContext context = newCipherContext();
  int written = 0;
  int last = 0;
  if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kGcmNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytes(key), nonce) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag) != 1 ||
      EVP_DecryptUpdate(context.get(), cipher, &written, cipher, cipherSize) != 1) {
    throw Error("AES-GCM set-up failed");
  }
  if (EVP_DecryptFinal_ex(context.get(), cipher + written, &last) != 1) {
    throw FormatError("AES-GCM authentication failed");
  }
  sealed.remove(0, kGcmNonceSize);
  sealed.truncate(written + last);
}

QString NativeCrypto::aesGcmEncrypt(const QByteArray& key, const QByteArray& plaintext) {
  return QString::fromLatin1(aesGcmSeal(key, randomBytes(kGcmNonceSize), plaintext).toBase64());
}

QByteArray NativeCrypto::aesGcmDecrypt(const QByteArray& key, const QString& text) {
  requireAesKey(key);
  return aesGcmOpen(key, lenientBase64Decode(text));
}

QByteArray NativeCrypto::lenientBase64Decode(QByteArrayView text) {
  if (std::optional<QByteArray> decoded = decodeLenientBase64(text.trimmed())) {
    return std::move(*decoded);
  }
  // Whitespace beyond ASCII's is trimmed by the text form only.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      return lenientBase64Decode(QString::fromUtf8(text.data(), text.size()));
    }
  }
  throw FormatError("Invalid Base64 text");
}

QByteArray NativeCrypto::lenientBase64Decode(const QString& text) {
  // Characters outside Latin-1 become "?", which is not Base64 either.
  std::optional<QByteArray> decoded = decodeLenientBase64(text.trimmed().toLatin1());
  if (!decoded) throw FormatError("Invalid Base64 text");
  return std::move(*decoded);
}

}  // namespace vorn
