#pragma once

#include <QByteArray>
#include <QString>

namespace vorn::testing {

// Stored passwords (and security answers): PBKDF2-HMAC-SHA256 with a random
// salt, written as "pbkdf2-sha256$<iterations>$<salt Base64>$<hash Base64>".
class PasswordHasher {
 public:
  static constexpr int kIterations = 100000;

  static QByteArray hash(const QString& password, int iterations = kIterations);
  // False for a wrong password and for a stored text of another form.
  static bool verify(const QString& password, const QByteArray& stored);
};

}  // namespace vorn::testing
