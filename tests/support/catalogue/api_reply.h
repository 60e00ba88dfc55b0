#pragma once

#include <QString>
#include "platform/core/json.h"

#include "support/catalogue/account_store.h"
#include "support/fake_reply.h"

// The service's reply shape {"code", "msg", "data"} and the failures the
// endpoints share.
namespace vorn::testing::api_reply {

using Json = vorn::Json;

// Business codes the client tells apart.
namespace codes {
inline constexpr int ok = 0;
inline constexpr int searchCaptchaRequired = 4001;  // also: registration wants the captcha
inline constexpr int notSignedIn = 4011;
inline constexpr int guestsNotAllowed = 4012;
inline constexpr int tokenExpired = 4013;
inline constexpr int tokenUnknown = 4014;
inline constexpr int tokenMalformed = 4015;
inline constexpr int accountBanned = 4016;
inline constexpr int wrongPassword = 4017;
inline constexpr int missingCredentials = 4018;
inline constexpr int sessionEnded = 4019;
inline constexpr int passwordChanged = 4020;
inline constexpr int captchaFailed = 4021;
inline constexpr int notFound = 404;
inline constexpr int unauthorized = 401;
inline constexpr int forbidden = 403;
inline constexpr int gone = 410;
inline constexpr int invalid = 422;
inline constexpr int tooManyRequests = 429;
}  // namespace codes

// 200 {"code":0,"msg":msg,"data":data}.
FakeReply ok(const Json& data = nullptr, const QString& msg = QStringLiteral("ok"));
// {"code":code,"msg":msg,"data":null} with the HTTP status.
FakeReply failure(int httpStatus, int code, const QString& msg);

FakeReply notSignedIn();
FakeReply notFound(const QString& msg);
FakeReply invalid(const QString& msg);
FakeReply badMethod();
// The 401 reply for a token that is not valid, with the body code of its state.
FakeReply tokenRefusal(TokenState state);

}  // namespace vorn::testing::api_reply
