#include "support/catalogue/password_hasher.h"

#include <QList>

#include "support/service_crypto.h"

namespace vorn::testing {
namespace {

constexpr int kHashLength = 32;
constexpr int kSaltLength = 16;

bool sameBytes(const QByteArray& left, const QByteArray& right) {
  if (left.size() != right.size()) return false;
  unsigned char difference = 0;
  for (qsizetype i = 0; i < left.size(); ++i) {
    difference |= static_cast<unsigned char>(left[i] ^ right[i]);
  }
  return difference == 0;
}

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
  return service_crypto::pbkdf2HmacSha256(password.toUtf8(), salt, iterations, kHashLength);
}

}  // namespace

QByteArray PasswordHasher::hash(const QString& password, int iterations) {
  const QByteArray salt = service_crypto::randomBytes(kSaltLength);
  return "pbkdf2-sha256$" + QByteArray::number(iterations) + '$' + salt.toBase64() + '$' +
         derive(password, salt, iterations).toBase64();
}

bool PasswordHasher::verify(const QString& password, const QByteArray& stored) {
  const QList<QByteArray> parts = stored.split('$');
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
  bool ok = false;
  const int iterations = parts[1].toInt(&ok);
  if (!ok || iterations < 1 || iterations > 10'000'000) return false;
  const QByteArray salt = QByteArray::fromBase64(parts[2]);
  const QByteArray expected = QByteArray::fromBase64(parts[3]);
  if (salt.isEmpty() || expected.size() != kHashLength) return false;
  return sameBytes(derive(password, salt, iterations), expected);
}

}  // namespace vorn::testing
