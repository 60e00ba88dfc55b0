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

TEST(MediaAddressTest, GivesTheHeaderFieldsAsNameColonValueLines) {
  EXPECT_EQ(engineHeaderFields({{QStringLiteral("Referer"), QStringLiteral("https://a.test/,x")},
                                {QStringLiteral("User-Agent"), QStringLiteral("vorn 1.0")}}),
            (QStringList{QStringLiteral("Referer: https://a.test/,x"),
                         QStringLiteral("User-Agent: vorn 1.0")}));
  EXPECT_TRUE(engineHeaderFields({}).isEmpty());
}

}  // namespace
}  // namespace vorn::platform
