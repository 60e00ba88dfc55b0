#pragma once

#include <QtGlobal>

#if defined(Q_OS_WIN)

#include "app/services/session/token_protector.h"

namespace vorn {

// Token protection with Windows data protection (CryptProtectData) in the
// current user's scope.
class WindowsTokenProtector final : public TokenProtector {
 public:
  WindowsTokenProtector();

 protected:
  QByteArray seal(const QByteArray& plain) const override;
  std::optional<QByteArray> open(const QByteArray& sealed) const override;
};

}  // namespace vorn

#endif
