#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

#include "platform/folders/standard_folders.h"

namespace vorn {

// Keeps the stored access and refresh tokens in a protected form that only
// the signed-in user of this computer can open. The protected form is a text:
// "protected:" + the facility's name + ":" + Base64 of the sealed bytes. No
// plain token starts like that, so a stored value in any other form is taken
// as a plain token (stores written by earlier versions) and gets protected at
// the next save.
class TokenProtector {
 public:
  virtual ~TokenProtector() = default;

  // The protected form of a token. Fails with Error when the facility fails.
  QString protect(const QString& token) const;
  // The token a stored value holds: a protected form opened, any other value
  // as it is. Nothing when a protected form cannot be opened (sealed for
  // another user or with a key that is gone, or altered).
  std::optional<QString> unprotect(const QString& stored) const;

  static bool isProtectedForm(const QString& stored);

 protected:
  explicit TokenProtector(QString facility);

  virtual QByteArray seal(const QByteArray& plain) const = 0;
  virtual std::optional<QByteArray> open(const QByteArray& sealed) const = 0;

 private:
  QString prefix_;
};

// The operating system's protection for the running user: Windows data
// protection on Windows; elsewhere AES-256-GCM with a per-user key file
// (mode 0600) in the application-support folder.
std::unique_ptr<TokenProtector> makeSystemTokenProtector(const platform::StandardFolders& folders);

}  // namespace vorn
