#include "app/utils/log_masking.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

struct MaskingCase {
  const char* input;
  const char* expected;
};

void expectMasked(const MaskingCase& c) {
  EXPECT_EQ(sanitizeForLog(QString::fromUtf8(c.input)).toStdString(), std::string(c.expected))
      << c.input;
}

TEST(LogMaskingTest, ReplacesCredentialsAndAddresses) {
  const MaskingCase cases[] = {
      // Bearer tokens, alone and as an authorization header.
      {"retry with Bearer eyJ0eXAi.OiJK-V1Q~/+x== after 401",
       "retry with Bearer [REDACTED] after 401"},
      {"bearer abc123", "Bearer [REDACTED]"},
      // The header's value is by then "Bearer [REDACTED]"; the pair rule's bare value stops at
      // its "]", which stays behind.
      {"Authorization: Bearer abc.def", "[REDACTED]]"},
      // Credential pairs in JSON: key, colon and value go; braces, commas and the rest stay.
      {R"({"accessToken":"a.b.c","page":1})", R"({[REDACTED],"page":1})"},
      {R"({"user": "amy", "password": "p@ss w0rd", "remember": true})",
       R"({"user": "amy", [REDACTED], "remember": true})"},
      {R"({'refresh_token': 'r1', 'x': 2})", R"({[REDACTED], 'x': 2})"},
      // Credential pairs in query strings: the separator and other pairs stay.
      {"page=1&ticket=xyz", "page=1&[REDACTED]"},
      {"/api/login?password=hunter2&remember=1", "/api/login?[REDACTED]&remember=1"},
      // A bare value runs to a comma, white space, "}", "]" or "&".
      {"?sign=abc#frag;x=1", "?[REDACTED]"},
      // Device ids in their spellings, a value followed by a comma.
      {"deviceId: d-123, model: x", "[REDACTED], model: x"},
      {"device_id=d-123 ok", "[REDACTED] ok"},
      {"DEVICE-ID=d-123", "[REDACTED]"},
      {"playbackKey=k1&playback_token=t2", "[REDACTED]&[REDACTED]"},
      {"cookie=a1,set-cookie: b2", "[REDACTED],[REDACTED]"},
      // Keys right after Chinese text are still whole words.
      {"令牌token=abc，结束", "令牌[REDACTED]"},
      // Addresses, whatever their scheme's case, up to white space or a quote.
      {"connect ws://127.0.0.1:8080/ws/notifications?token=abc failed",
       "connect [REDACTED_URL] failed"},
      {R"(url "https://cdn.test/a.m3u8?x=1" ok)", R"(url "[REDACTED_URL]" ok)"},
      {"WSS://api.test/ws<br>", "[REDACTED_URL]<br>"},
      {"see http://a.test/p then", "see [REDACTED_URL] then"},
      // Unicode spaces end values and separate "Bearer" from its token.
      {"Bearer\u3000abc", "Bearer [REDACTED]"},
      {"https://a.test/x\u3000下一步", "[REDACTED_URL]\u3000下一步"},
  };
  for (const auto& c : cases) expectMasked(c);
}

TEST(LogMaskingTest, BearerTokensGoWithEveryTokenCharacter) {
  const MaskingCase cases[] = {
      {"Bearer AbcXYZ then", "Bearer [REDACTED] then"},
      {"Bearer 0123456789 then", "Bearer [REDACTED] then"},
      {"Bearer a-b.c_d~e+f/g then", "Bearer [REDACTED] then"},
      {"Bearer -._~+/ then", "Bearer [REDACTED] then"},
      {"Bearer dG9rZW4= then", "Bearer [REDACTED] then"},
      {"Bearer dG9r== then", "Bearer [REDACTED] then"},
      // An "=" inside the token does not end it.
      {"Bearer password=hunter2 then", "Bearer [REDACTED] then"},
      {"Bearer ab==cd= then", "Bearer [REDACTED] then"},
      {"Authorization: Bearer password=hunter2", "[REDACTED]]"},
      // A character outside the token's set ends it and stays.
      {R"("Bearer abc", next)", R"("Bearer [REDACTED]", next)"},
      {"Bearer abc;rest", "Bearer [REDACTED];rest"},
  };
  for (const auto& c : cases) expectMasked(c);
}

TEST(LogMaskingTest, LeavesOrdinaryTextAlone) {
  const char* kept[] = {
      "sessionId=s-1 tokenFingerprint=0123456789abcdef",
      "启动阶段：诊断日志目录初始化完成",
      "signal=1 authority=x tokens: 3 designation=a",
      "Bearer",
      "file:///tmp/x.log and ftp://host/file",
      R"({"stage":"diagnostic_log_directory_ready","windowId":1})",
      "",
  };
  for (const char* text : kept) expectMasked({text, text});
}

}  // namespace
}  // namespace vorn
