#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <exception>
#include <functional>

#include "app/services/session/auth_service.h"
#include "app/utils/safe_error.h"
#include "platform/async/alive_token.h"

namespace vorn {

// Signs out once the user confirmed it. The service's answer never fails a
// sign-out; only the local clear can, and then the signed-in state stays
// shown and `showMessage` gets the reason. True when signed out and the page
// that asked is still alive.
inline QCoro::Task<bool> signOut(AuthService& auth, platform::AliveToken alive,
                                 std::function<void(const QString&)> showMessage) {
  std::exception_ptr failure;
  try {
    co_await auth.logout();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive.alive()) co_return false;
  if (failure) {
    showMessage(
        safeErrorMessage(failure, SafeErrorKind::unknown, QStringLiteral("退出登录失败，请重试")));
    co_return false;
  }
  co_return true;
}

}  // namespace vorn
