#include "app/services/session/key_file_token_protector.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <QFile>
#include <memory>
#include <utility>

#include "platform/core/errors.h"
#include "platform/storage/atomic_file.h"

namespace vorn {

namespace {

constexpr int kTokenKeySize = 32;
constexpr int kTokenNonceSize = 12;
constexpr int kTagSize = 16;

using TokenCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

TokenCipherContext newContext() {
  return TokenCipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char* bytesOf(const QByteArray& data) {
  return reinterpret_cast<const unsigned char*>(data.constData());
}

unsigned char* bytesOf(QByteArray& data) { return reinterpret_cast<unsigned char*>(data.data()); }

QByteArray randomBytes(int count) {
  QByteArray bytes(count, '\0');
  if (RAND_bytes(bytesOf(bytes), count) != 1) {
    throw platform::Error("cannot draw random bytes for the token protection");
  }
  return bytes;
}

[[noreturn]] void sealingFailed() { throw platform::Error("cannot protect the token"); }

}  // namespace

KeyFileTokenProtector::KeyFileTokenProtector(QString keyPath)
    : TokenProtector(QStringLiteral("aes-gcm")), keyPath_(std::move(keyPath)) {}

QString KeyFileTokenProtector::keyPath(const platform::StandardFolders& folders) {
  return folders.applicationSupport + QStringLiteral("/token_protection.key");
}

std::optional<QByteArray> KeyFileTokenProtector::readKey() const {
  if (key_) return key_;
  QFile file(keyPath_);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray key = file.read(kTokenKeySize + 1);
  if (key.size() != kTokenKeySize) return std::nullopt;
  key_ = std::move(key);
  return key_;
}

QByteArray KeyFileTokenProtector::keyForSealing() const {
  if (const auto existing = readKey()) return *existing;

  // A new key goes into place without replacing one that another window of
  // this user made meanwhile; a key file of the wrong size is replaced.
  const QByteArray key = randomBytes(kTokenKeySize);
  const QString staging = keyPath_ + QStringLiteral(".new");
  platform::replaceFileAtomically(staging, key);
  try {
    platform::renameWithoutReplacing(staging, keyPath_);
  } catch (const platform::Error&) {
    QFile::remove(staging);
    if (const auto existing = readKey()) return *existing;
    platform::replaceFileAtomically(keyPath_, key);
  }
  key_ = key;
  return key;
}

QByteArray KeyFileTokenProtector::seal(const QByteArray& plain) const {
  const QByteArray key = keyForSealing();
  const QByteArray nonce = randomBytes(kTokenNonceSize);
  QByteArray ciphertext(plain.size(), '\0');
  QByteArray tag(kTagSize, '\0');

  const TokenCipherContext context = newContext();
  int length = 0;
  if (!context ||
      EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kTokenNonceSize, nullptr) != 1 ||
      EVP_EncryptInit_ex(context.get(), nullptr, nullptr, bytesOf(key), bytesOf(nonce)) != 1 ||
      (!plain.isEmpty() &&
       EVP_EncryptUpdate(context.get(), bytesOf(ciphertext), &length, bytesOf(plain),
                         static_cast<int>(plain.size())) != 1) ||
      EVP_EncryptFinal_ex(context.get(), bytesOf(ciphertext) + length, &length) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, bytesOf(tag)) != 1) {
    sealingFailed();
  }
  return nonce + ciphertext + tag;
}

std::optional<QByteArray> KeyFileTokenProtector::open(const QByteArray& sealed) const {
  if (sealed.size() < kTokenNonceSize + kTagSize) return std::nullopt;
  const std::optional<QByteArray> key = readKey();
  if (!key) return std::nullopt;

  const QByteArray nonce = sealed.left(kTokenNonceSize);
  const QByteArray ciphertext =
      sealed.mid(kTokenNonceSize, sealed.size() - kTokenNonceSize - kTagSize);
  QByteArray tag = sealed.right(kTagSize);
  QByteArray plain(ciphertext.size(), '\0');

  const TokenCipherContext context = newContext();
  int length = 0;
  if (!context ||
      EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, kTokenNonceSize, nullptr) != 1 ||
      EVP_DecryptInit_ex(context.get(), nullptr, nullptr, bytesOf(*key), bytesOf(nonce)) != 1 ||
      (!ciphertext.isEmpty() &&
       EVP_DecryptUpdate(context.get(), bytesOf(plain), &length, bytesOf(ciphertext),
                         static_cast<int>(ciphertext.size())) != 1) ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, bytesOf(tag)) != 1 ||
      EVP_DecryptFinal_ex(context.get(), bytesOf(plain) + length, &length) != 1) {
    return std::nullopt;
  }
  return plain;
}

}  // namespace vorn
