#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "app/services/session/token_protector.h"
#include "platform/folders/standard_folders.h"

namespace vorn {

// Token protection with AES-256-GCM under a random 256-bit key kept in a file
// that only the user can read (mode 0600). The key file is made on the first
// protect; a key file of the wrong size is replaced (what it sealed cannot be
// opened any more). Sealed bytes: 12-byte nonce, ciphertext, 16-byte tag.
class KeyFileTokenProtector final : public TokenProtector {
 public:
  explicit KeyFileTokenProtector(QString keyPath);

  // "token_protection.key" in the application-support folder.
  static QString keyPath(const platform::StandardFolders& folders);

 protected:
  QByteArray seal(const QByteArray& plain) const override;
  std::optional<QByteArray> open(const QByteArray& sealed) const override;

 private:
  std::optional<QByteArray> readKey() const;
  QByteArray keyForSealing() const;

  QString keyPath_;
  mutable std::optional<QByteArray> key_;
};

}  // namespace vorn
