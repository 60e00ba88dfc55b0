#include "support/catalogue/profile_scripts.h"

#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_router.h"

namespace vorn::testing::profile_scripts {

void serveAvatarCategories(CatalogueRouter& router, const Json& categories) {
  Json data = Json::object();
  data["categories"] = categories;
  router.setOverride("GET", kAvatarListPath, api_reply::ok(data));
}

void failAvatarList(CatalogueRouter& router, int httpStatus) {
  router.setOverride("GET", kAvatarListPath,
                     httpStatus == 0 ? FakeReply::dropped() : failureStatus(httpStatus));
}

void answerSecurityQuestions(CatalogueRouter& router, const FakeReply& reply) {
  router.setOverride("POST", kSecurityPath, reply);
}

void answerFeedback(CatalogueRouter& router, const FakeReply& reply) {
  router.setOverride("POST", kFeedbackPath, reply);
}

FakeReply codeWithoutMessage(int code) {
  Json body = Json::object();
  body["code"] = code;
  return FakeReply::json(body);
}

FakeReply notAnObject() { return FakeReply::json(Json::array({1, 2})); }

FakeReply notJson() { return FakeReply::text("<html>service unavailable</html>", 200); }

FakeReply failureStatus(int httpStatus) {
  return api_reply::failure(httpStatus, httpStatus, QStringLiteral("服务器错误"));
}

void clearProfileScripts(CatalogueRouter& router) {
  router.clearOverride("GET", kAvatarListPath);
  router.clearOverride("POST", kSecurityPath);
  router.clearOverride("POST", kFeedbackPath);
}

}  // namespace vorn::testing::profile_scripts
