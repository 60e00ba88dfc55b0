#include "support/catalogue/api_reply.h"

#include "support/catalogue/json_values.h"

namespace vorn::testing::api_reply {

FakeReply ok(const Json& data, const QString& msg) {
  // The dump of {"code", "msg", "data"} in that order, without copying the
  // data into a document of its own first.
  const std::string body = R"({"code":)" + std::to_string(codes::ok) + R"(,"msg":)" +
                           Json(json_values::utf8(msg)).dump() + R"(,"data":)" + data.dump() + "}";
  return FakeReply::text(QByteArray::fromStdString(body), 200, "application/json; charset=utf-8");
}

FakeReply failure(int httpStatus, int code, const QString& msg) {
  Json body = Json::object();
  body["code"] = code;
  body["msg"] = json_values::utf8(msg);
  body["data"] = nullptr;
  return FakeReply::json(body, httpStatus);
}

FakeReply notSignedIn() { return failure(401, codes::notSignedIn, QStringLiteral("请先登录")); }

FakeReply notFound(const QString& msg) { return failure(404, codes::notFound, msg); }

FakeReply invalid(const QString& msg) { return failure(422, codes::invalid, msg); }

FakeReply tokenRefusal(TokenState state) {
  switch (state) {
    case TokenState::expired:
      return failure(401, codes::tokenExpired, QStringLiteral("登录已过期，请重新登录"));
    case TokenState::malformed:
      return failure(401, codes::tokenMalformed, QStringLiteral("登录凭证无效，请重新登录"));
    case TokenState::sessionEnded:
      return failure(401, codes::sessionEnded, QStringLiteral("会话已失效，请重新登录"));
    case TokenState::passwordChanged:
      return failure(401, codes::passwordChanged, QStringLiteral("密码已被修改，请重新登录"));
    case TokenState::missing:
      return notSignedIn();
    case TokenState::unknown:
    case TokenState::valid:
      break;
  }
  return failure(401, codes::tokenUnknown, QStringLiteral("登录凭证无效，请重新登录"));
}

FakeReply badMethod() { return failure(405, 405, QStringLiteral("请求方法不被允许")); }

}  // namespace vorn::testing::api_reply
