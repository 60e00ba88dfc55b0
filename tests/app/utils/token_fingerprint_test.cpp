#include "app/utils/token_fingerprint.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

// Expected values from `printf '<token>' | sha256sum`.
TEST(TokenFingerprintTest, IsTheStartOfTheSha256OfTheUtf8Bytes) {
  EXPECT_EQ(tokenFingerprint(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea"));
  EXPECT_EQ(tokenFingerprint(QStringLiteral("令牌")), QStringLiteral("735da237b6da1854"));
  EXPECT_EQ(tokenFingerprint(QStringLiteral("eyJhbGciOiJIUzI1NiJ9.e30.sig")),
            QStringLiteral("04d5a59fb50991b3"));
}

TEST(TokenFingerprintTest, AnEmptyTokenIsAbsent) {
  EXPECT_EQ(tokenFingerprint(QString()), QStringLiteral("absent"));
  EXPECT_EQ(tokenFingerprint(QStringLiteral("")), QStringLiteral("absent"));
}

}  // namespace
}  // namespace vorn
