#include "platform/media/media_address.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"

namespace vorn::platform {
namespace {

TEST(MediaAddressTest, MasksAddressesInLogText) {
  EXPECT_EQ(maskAddresses(QStringLiteral("Opening https://cdn.test/a.m3u8?token=1 failed, "
                                         "then rtmp://x/y and \"http://h/p\"")),
            QStringLiteral("Opening [REDACTED_URL] failed, then [REDACTED_URL] and "
                           "\"[REDACTED_URL]\""));
  EXPECT_EQ(maskAddresses(QStringLiteral("no address here")), QStringLiteral("no address here"));
}

TEST(MediaAddressTest, MasksQueriesWithoutTheirAddressInLogText) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("http: request: GET /v/a.mp4?sig=abc%3D&e=9 HTTP/1.1"),
       QStringLiteral("http: request: GET /v/a.mp4?[REDACTED] HTTP/1.1")},
      {QStringLiteral("Opening '/seg-1.ts?token=x|y' failed"),
       QStringLiteral("Opening '/seg-1.ts?[REDACTED]' failed")},
      {QStringLiteral("Is it there? No."), QStringLiteral("Is it there? No.")},
  };
  for (const auto& [line, masked] : cases) {
    SCOPED_TRACE(line.toStdString());
    EXPECT_EQ(maskAddresses(line), masked);
  }
}

TEST(MediaAddressTest, GivesTheEngineHttpAddressesAsTheyStandAndFilesAsPaths) {
  EXPECT_EQ(engineMediaAddress(QStringLiteral("HTTPS://cdn.test/a.m3u8?x=1&y=%20")),
            QStringLiteral("HTTPS://cdn.test/a.m3u8?x=1&y=%20"));
  EXPECT_EQ(engineMediaAddress(QStringLiteral("file:///tmp/a%20b.mp4")),
            QStringLiteral("/tmp/a b.mp4"));
  EXPECT_EQ(engineMediaAddress(QStringLiteral("/tmp/a.mp4")), QStringLiteral("/tmp/a.mp4"));
  EXPECT_THROW(engineMediaAddress(QStringLiteral("file://server/share/a.mp4")),
               InvalidArgumentError);
  EXPECT_THROW(engineMediaAddress(QStringLiteral("http:///nohost")), InvalidArgumentError);
}

TEST(MediaAddressTest, EncodesTheCharactersThatSignedAddressesCarryUnencoded) {
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("https://cdn.test/v|1/a^b.mp4?sig={x}|\"y\"&t=1"),
       QStringLiteral("https://cdn.test/v%7C1/a%5Eb.mp4?sig=%7Bx%7D%7C%22y%22&t=1")},
      {QStringLiteral("http://cdn.test/a<b>`c"), QStringLiteral("http://cdn.test/a%3Cb%3E%60c")},
      // Encoded bytes, brackets and non-ASCII text stay exactly as given.
      {QStringLiteral("http://cdn.test/%7e/%E8%A7%86[1]?k=%2F"),
       QStringLiteral("http://cdn.test/%7e/%E8%A7%86[1]?k=%2F")},
      {QStringLiteral("http://cdn.test/视频.mp4"), QStringLiteral("http://cdn.test/视频.mp4")},
  };
  for (const auto& [address, expected] : cases) {
    SCOPED_TRACE(address.toStdString());
    EXPECT_EQ(engineMediaAddress(address), expected);
  }
  for (const QString& refused :
       {QStringLiteral("http://cdn.test/a b"), QStringLiteral("http://cdn.test/a\tb"),
        QStringLiteral("http://cdn.test/%zz"), QStringLiteral("http://{cdn}.test/a"),
        QStringLiteral("rtmp://cdn.test/a|b")}) {
    SCOPED_TRACE(refused.toStdString());
    EXPECT_THROW(engineMediaAddress(refused), InvalidArgumentError);
  }
}

TEST(MediaAddressTest, GivesTheHeaderFieldsAsNameColonValueLines) {
  EXPECT_EQ(engineHeaderFields({{QStringLiteral("Referer"), QStringLiteral("https://a.test/,x")},
                                {QStringLiteral("User-Agent"), QStringLiteral("vorn 1.0")}}),
            (QStringList{QStringLiteral("Referer: https://a.test/,x"),
                         QStringLiteral("User-Agent: vorn 1.0")}));
  EXPECT_TRUE(engineHeaderFields({}).isEmpty());
}

}  // namespace
}  // namespace vorn::platform
