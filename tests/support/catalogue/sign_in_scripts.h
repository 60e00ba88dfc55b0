#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "platform/core/json.h"

// Scripted sign-in replies for tests of the sign-in screens: each installs
// an override on the router (clearSignInScripts removes them all).
namespace vorn::testing {

class CatalogueRouter;

namespace sign_in_scripts {

// The QR create reply of the catalogue with "expires_in" replaced by the
// value, or left out when none.
void setQrLifetime(CatalogueRouter& router, std::optional<vorn::Json> expiresIn);
// Every status request fails: with that HTTP status, or (0) by a dropped connection.
void failQrStatus(CatalogueRouter& router, int httpStatus);
// Every status request answers "confirmed" without an "access_token".
void confirmQrWithoutToken(CatalogueRouter& router);
// Status replies wait this long before they are sent (the state is read on arrival).
void holdQrStatus(CatalogueRouter& router, std::chrono::milliseconds hold);
// Captchas whose images are not pictures (master, thumb or both).
void serveUndecodableCaptchas(CatalogueRouter& router, bool master = true, bool thumb = true);
// Captcha requests fail with that HTTP status.
void failCaptchaFetch(CatalogueRouter& router, int httpStatus);
void clearSignInScripts(CatalogueRouter& router);

// Paths the scripts cover.
inline const QString kQrCreatePath = QStringLiteral("/api/auth/tv/qrcode/create");
inline const QString kQrStatusPath = QStringLiteral("/api/auth/tv/qrcode/status");
inline const QString kCaptchaPath = QStringLiteral("/api/captcha/rotate");

}  // namespace sign_in_scripts
}  // namespace vorn::testing
