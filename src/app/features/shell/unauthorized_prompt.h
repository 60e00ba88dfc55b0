#pragma once

#include <qcoro/qcorotask.h>

#include "app/ui/message_dialog.h"

namespace vorn {

class AppContext;
class AuthService;
class ThemeController;

// The main window's action after a 401 reply cleared the stored credentials:
// reload the session (another window may just have stored new tokens); when
// none is held, tell the user with the dialog "登录状态已失效" over the
// window's dialog host and offer the sign-in dialog. Logs each step.
QCoro::Task<void> runMainWindowUnauthorized(AppContext& context);

// The dialog "登录状态已失效" with "知道了" and "重新登录"; a tap beside it
// does not close it.
MessageDialogContent sessionEndedDialogSpec();
inline constexpr int kSessionEndedRelogin = 1;

// Shows that dialog over `host`; gives the index of the button pressed, or
// nothing when it closed otherwise. A sign-in that reaches the window's
// session while it is open (made in this window or in another one) closes it
// with nothing: the session it tells of has been replaced.
QCoro::Task<std::optional<int>> showSessionEndedDialog(QWidget* host, const ThemeController& theme,
                                                       AuthService* auth);

}  // namespace vorn
