#include "app/services/api/video_parse_exception.h"

namespace vorn {

VideoParseException::VideoParseException(const QString& message, bool retryable)
    : platform::Error(message), retryable_(retryable) {}

VideoParseException VideoParseException::sessionExpired() {
  return {QStringLiteral("登录状态已失效，请重新登录"), false};
}

VideoParseException VideoParseException::notPermitted() {
  return {QStringLiteral("当前账号无权播放该视频"), false};
}

VideoParseException VideoParseException::serviceFailed() {
  return {QStringLiteral("解析服务暂时失败，请稍后重试"), true};
}

VideoParseException VideoParseException::noReply() {
  return {QStringLiteral("解析请求未完成，请检查网络后重试"), true};
}

VideoParseException VideoParseException::parseFailed() {
  return {QStringLiteral("视频解析失败，请稍后重试"), false};
}

VideoParseException VideoParseException::forReply(std::optional<int> httpStatus,
                                                  std::optional<qint64> businessCode) {
  const bool okStatus = httpStatus == 200;
  if (httpStatus == 401 || (okStatus && businessCode == 401)) return sessionExpired();
  if (httpStatus == 403 || (okStatus && businessCode == 403)) return notPermitted();
  if (httpStatus && *httpStatus >= 500) return serviceFailed();
  if (!httpStatus) return noReply();
  return parseFailed();
}

}  // namespace vorn
