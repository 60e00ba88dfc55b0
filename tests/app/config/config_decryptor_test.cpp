#include "app/utils/config_decryptor.h"

#include <gtest/gtest.h>

#include "platform/core/errors.h"
#include "support/config_document.h"
#include "support/service_crypto.h"
#include "support/service_settings.h"
#include "support_tests/crypto_vectors.h"

namespace vorn {
namespace {

namespace sc = testing::service_crypto;
using testing::config_document::Encoding;

const std::string kRefused = "配置文件解密失败，拒绝使用未验证内容";

std::string outcome(const ConfigDecryptor& decryptor, const QString& text) {
  try {
    return decryptor.decrypt(text).toStdString();
  } catch (const platform::FormatError& error) {
    return error.what();
  }
}

TEST(ConfigDecryptorTest, OpensBothFormsThatTheServiceWrites) {
  const auto settings = testing::ServiceSettings::development();
  const ConfigDecryptor decryptor(settings.configAesKey, settings.configAesIv);
  const QByteArray document = R"({"api_config":{"base_urls":[]},"名":"澜屿"})";
  for (const Encoding encoding : {Encoding::base64, Encoding::salted}) {
    const QByteArray text = testing::config_document::encrypt(settings, document, encoding);
    EXPECT_EQ(text.startsWith("U2FsdGVkX1"), encoding == Encoding::salted);
    EXPECT_EQ(decryptor.decrypt(QString::fromLatin1(text)).toUtf8(), document);
  }
}

TEST(ConfigDecryptorTest, OpensThePlainFormOfTheOpensslVectors) {
  for (const auto& v : testing::cryptoVectors()["aes_256_cbc"]) {
    const ConfigDecryptor decryptor(testing::hex(v["key"]), testing::hex(v["iv"]));
    const QString text = QString::fromStdString(v["ciphertext_base64"].get<std::string>());
    EXPECT_EQ(decryptor.decrypt(text).toUtf8(), testing::hex(v["plaintext"]));
  }
}

TEST(ConfigDecryptorTest, ThePasswordOfTheSaltedFormIsTheKeyInLowerCaseHex) {
  const QByteArray key = QByteArray::fromHex("00ff10AB") + QByteArray(28, '\x7f');
  EXPECT_EQ(ConfigDecryptor::bytesToHex(key).left(8), "00ff10ab");
  EXPECT_EQ(ConfigDecryptor::bytesToHex(key).size(), 64);
  const QByteArray salted =
      sc::opensslSaltedEncrypt(ConfigDecryptor::bytesToHex(key).toUtf8(), "document");
  EXPECT_EQ(
      ConfigDecryptor(key, QByteArray(16, 'i')).decrypt(QString::fromLatin1(salted.toBase64())),
      "document");
  const QByteArray upperCasePassword =
      sc::opensslSaltedEncrypt(ConfigDecryptor::bytesToHex(key).toUpper().toUtf8(), "document");
  EXPECT_EQ(outcome(ConfigDecryptor(key, QByteArray(16, 'i')),
                    QString::fromLatin1(upperCasePassword.toBase64())),
            kRefused);
}

TEST(ConfigDecryptorTest, EveryFailureIsTheOneRefusal) {
  const auto settings = testing::ServiceSettings::development();
  const ConfigDecryptor decryptor(settings.configAesKey, settings.configAesIv);
  const QByteArray otherKey(32, 'o');
  const QByteArray malformedUtf8 =
      sc::aesCbcEncrypt(settings.configAesKey, settings.configAesIv, "ok \xff\xfe end");
  struct Case {
    const char* name;
    QString text;
    std::string outcome;
  };
  const Case cases[] = {
      {"white space", QStringLiteral("   "), kRefused},
      {"empty", QString(), kRefused},
      {"not Base64", QStringLiteral("this is not base64!"), kRefused},
      {"other key",
       QString::fromLatin1(sc::aesCbcEncrypt(otherKey, settings.configAesIv, "{}").toBase64()),
       kRefused},
      {"cut short",
       QString::fromLatin1(
           sc::aesCbcEncrypt(settings.configAesKey, settings.configAesIv, QByteArray(40, 'x'))
               .left(24)
               .toBase64()),
       kRefused},
      {"salted, header only", QString::fromLatin1(QByteArray("Salted__1234").toBase64()), kRefused},
      // A fixed salt: with a random one, a wrong key ends in valid padding
      // one time in about 256, and nothing in the form tells that apart.
      {"salted, other password",
       QString::fromLatin1(sc::opensslSaltedEncrypt("other", "fixedslt", "{}").toBase64()),
       kRefused},
      {"malformed UTF-8 is replaced", QString::fromLatin1(malformedUtf8.toBase64()),
       "ok \xef\xbf\xbd\xef\xbf\xbd end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(outcome(decryptor, c.text), c.outcome);
  }
}

TEST(ConfigDecryptorTest, TheSaltedFormReportsItsOwnReason) {
  try {
    ConfigDecryptor::decryptSalted("pw", QString::fromLatin1(QByteArray("Salted__").toBase64()));
    FAIL() << "no failure";
  } catch (const platform::FormatError& error) {
    EXPECT_EQ(std::string(error.what()), "Salted 配置解密失败: 数据格式不正确，长度不足");
  }
}

}  // namespace
}  // namespace vorn
