#include "app/utils/notification_content_spans.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn {
namespace {

using Spans = std::vector<NotificationContentSpan>;

NotificationContentSpan plainSpan(const char* text) { return {QString::fromUtf8(text), false}; }
NotificationContentSpan linkSpan(const char* text) { return {QString::fromUtf8(text), true}; }

TEST(NotificationContentSpansTest, WalksLinksAndPlainText) {
  const std::pair<const char*, Spans> cases[] = {
      {"", {}},
      {"没有链接的内容", {plainSpan("没有链接的内容")}},
      {"详见 https://a.test/x?y=1，谢谢",
       {plainSpan("详见 "), linkSpan("https://a.test/x?y=1"), plainSpan("，谢谢")}},
      {"(see http://a.test/p) done", {plainSpan("(see "), linkSpan("http://a.test/p)"), plainSpan(" done")}},
      {"HTTPS://A.B", {linkSpan("HTTPS://A.B")}},
      {"http://a.test https://b.test/。",
       {linkSpan("http://a.test"), plainSpan(" "), linkSpan("https://b.test/"), plainSpan("。")}},
      {"ftp://a.test file:///etc/passwd", {plainSpan("ftp://a.test file:///etc/passwd")}},
  };
  for (const auto& [content, expected] : cases) {
    EXPECT_EQ(notificationContentSpans(QString::fromUtf8(content)), expected) << content;
  }
}

}  // namespace
}  // namespace vorn
