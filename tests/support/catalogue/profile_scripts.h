#pragma once

#include <QString>
#include <memory>

#include "platform/core/json.h"
#include "support/fake_reply.h"
#include "support/reply_gate.h"

// Scripted replies of the profile page's endpoints for tests: each installs
// an override (or a hold) on the router; clearProfileScripts removes them.
namespace vorn::testing {

class CatalogueRouter;

namespace profile_scripts {

inline const QString kAvatarListPath = QStringLiteral("/api/user/default-avatars");
inline const QString kAvatarChangePath = QStringLiteral("/api/user/avatar");
inline const QString kSecurityPath = QStringLiteral("/api/user/security/set-questions");
inline const QString kFeedbackPath = QStringLiteral("/api/feedback/submit");
inline const QString kLogoutPath = QStringLiteral("/api/auth/logout");

// The avatar list answers these categories.
void serveAvatarCategories(CatalogueRouter& router, const vorn::Json& categories);
// The avatar list fails with that HTTP status (0: the connection drops).
void failAvatarList(CatalogueRouter& router, int httpStatus);
// Every security-questions or feedback request gets this reply.
void answerSecurityQuestions(CatalogueRouter& router, const FakeReply& reply);
void answerFeedback(CatalogueRouter& router, const FakeReply& reply);
// A reply {"code": code} without "msg"; a JSON body that is no object; a
// body that is no JSON (which the sealed transport cannot open); a reply of
// that HTTP status with the service's failure body.
FakeReply codeWithoutMessage(int code);
FakeReply notAnObject();
FakeReply notJson();
FakeReply failureStatus(int httpStatus);

void clearProfileScripts(CatalogueRouter& router);

}  // namespace profile_scripts
}  // namespace vorn::testing
