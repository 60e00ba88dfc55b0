#include "app/services/session/token_protector.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/services/session/key_file_token_protector.h"

namespace vorn {
namespace {

class KeyFileTokenProtectorTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString keyPath = dir.filePath("token_protection.key");

  QByteArray keyBytes() const {
    QFile file(keyPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(KeyFileTokenProtectorTest, ProtectedTokensOpenForEveryWindowOfTheUser) {
  const KeyFileTokenProtector mainWindow(keyPath);
  const KeyFileTokenProtector playerWindow(keyPath);
  for (const QString token :
       {QString("eyJhbGciOi.payload.signature"), QString("令牌 ✓"), QString("x")}) {
    const QString stored = mainWindow.protect(token);
    EXPECT_TRUE(TokenProtector::isProtectedForm(stored));
    EXPECT_TRUE(stored.startsWith("protected:aes-gcm:"));
    if (token.size() > 8) EXPECT_FALSE(stored.contains(token));
    EXPECT_NE(mainWindow.protect(token), stored) << "a fresh nonce each time";
    EXPECT_EQ(playerWindow.unprotect(stored), token);
  }
  EXPECT_EQ(keyBytes().size(), 32);
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(keyPath).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(KeyFileTokenProtectorTest, APlainValueIsTheTokenItself) {
  const KeyFileTokenProtector protector(keyPath);
  EXPECT_EQ(protector.unprotect("plain-token"), "plain-token");
  EXPECT_EQ(protector.unprotect(""), "");
  EXPECT_FALSE(QFile::exists(keyPath)) << "reading makes no key";
}

TEST_F(KeyFileTokenProtectorTest, AValueThatCannotBeOpenedGivesNothing) {
  const KeyFileTokenProtector protector(keyPath);
  const QString stored = protector.protect("token");
  QByteArray sealed =
      QByteArray::fromBase64(stored.mid(QString("protected:aes-gcm:").size()).toLatin1());
  sealed[sealed.size() / 2] = static_cast<char>(sealed[sealed.size() / 2] ^ 1);

  QTemporaryDir otherDir;
  const KeyFileTokenProtector otherUser(otherDir.filePath("token_protection.key"));
  (void)otherUser.protect("makes its own key");

  const QString cases[] = {
      "protected:aes-gcm:" + QString::fromLatin1(sealed.toBase64()),  // altered
      "protected:aes-gcm:not base64!",
      "protected:aes-gcm:AAAA",            // too short
      "protected:dpapi:AAAAAAAAAAAAAAAA",  // another facility's form
  };
  for (const QString& value : cases) {
    EXPECT_EQ(protector.unprotect(value), std::nullopt) << value.toStdString();
  }
  EXPECT_EQ(otherUser.unprotect(stored), std::nullopt);
}

TEST_F(KeyFileTokenProtectorTest, AKeyFileOfTheWrongSizeIsReplaced) {
  {
    QFile file(keyPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("short");
  }
  const KeyFileTokenProtector protector(keyPath);
  const QString stored = protector.protect("token");
  EXPECT_EQ(keyBytes().size(), 32);
  EXPECT_EQ(KeyFileTokenProtector(keyPath).unprotect(stored), "token");
}

}  // namespace
}  // namespace vorn
