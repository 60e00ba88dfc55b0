#include "app/config/build_settings.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include "platform/core/json.h"

#include "platform/core/errors.h"

namespace vorn {
namespace {

const QString kDevDir = QStringLiteral(VORN_DEV_SETTINGS_DIR);

nlohmann::json devSettings() {
  QFile file(kDevDir + "/dev-settings.json");
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return nlohmann::json::parse(file.readAll().toStdString());
}

QString devText(const char* name) {
  return QString::fromStdString(devSettings()[name].get<std::string>());
}

QString readText(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return QString::fromUtf8(file.readAll());
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content) {
  const QString path = dir.filePath(name);
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
  return path;
}

TEST(BuildSettingsTest, WithoutOverridesTheCompiledDevelopmentValuesApply) {
  const BuildSettings settings = BuildSettings::fromEnvironment(QProcessEnvironment());

  EXPECT_EQ(settings.configUrl(), devText("VORN_CONFIG_URL"));
  EXPECT_EQ(settings.configAesKey(),
            QByteArray::fromHex(devText("VORN_CONFIG_AES_KEY").toLatin1()));
  EXPECT_EQ(settings.configAesKey().size(), 32);
  EXPECT_EQ(settings.configAesIv(), QByteArray::fromHex(devText("VORN_CONFIG_AES_IV").toLatin1()));
  EXPECT_EQ(settings.configAesIv().size(), 16);
  EXPECT_EQ(settings.rsaPublicKeyPem(),
            readText(kDevDir + "/" + devText("VORN_RSA_PUBLIC_KEY_PEM")));
  EXPECT_EQ(settings.challengeKey(), devText("VORN_CHALLENGE_KEY"));
  EXPECT_EQ(settings.appSignature(), devText("VORN_APP_SIGNATURE"));
  EXPECT_EQ(settings.metaKeySeed(), devText("VORN_META_KEY_SEED"));
  EXPECT_EQ(settings.metaKeySalt(), devText("VORN_META_KEY_SALT"));
  EXPECT_EQ(settings.fallbackUrl(), devText("VORN_FALLBACK_URL"));
  EXPECT_EQ(BuildSettings::installerPublisher(), devText("VORN_INSTALLER_PUBLISHER"));
  EXPECT_EQ(BuildSettings::versionName(), "0.0.8");
  EXPECT_EQ(BuildSettings::versionCode(), "8");
}

TEST(BuildSettingsTest, EachEnvironmentVariableOverridesItsValueOnly) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Any public key block will do; the key's use is checked where it is used.
  const QByteArray otherPem = "-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n";
  const QString pemPath = writeFile(dir, "other.pem", otherPem);
  const QString key =
      QStringLiteral("00112233445566778899AABBCCDDEEFF00112233445566778899aabbccddeeff");
  const QString iv = QStringLiteral("0f0e0d0c0b0a09080706050403020100");

  struct Case {
    const char* variable;
    QString value;
    std::function<bool(const BuildSettings&)> applied;
  };
  const QList<Case> cases = {
      {"VORN_CONFIG_URL", "https://config.example.test/a/zelk.json",
       [](const auto& s) { return s.configUrl() == "https://config.example.test/a/zelk.json"; }},
      {"VORN_CONFIG_AES_KEY", key,
       [&](const auto& s) { return s.configAesKey() == QByteArray::fromHex(key.toLatin1()); }},
      {"VORN_CONFIG_AES_IV", iv,
       [&](const auto& s) { return s.configAesIv() == QByteArray::fromHex(iv.toLatin1()); }},
      {"VORN_RSA_PUBLIC_KEY_PEM", pemPath,
       [&](const auto& s) { return s.rsaPublicKeyPem() == QString::fromUtf8(otherPem); }},
      {"VORN_CHALLENGE_KEY", QString(64, u'c'),
       [](const auto& s) { return s.challengeKey() == QString(64, u'c'); }},
      {"VORN_APP_SIGNATURE", "sig", [](const auto& s) { return s.appSignature() == "sig"; }},
      {"VORN_META_KEY_SEED", "seed", [](const auto& s) { return s.metaKeySeed() == "seed"; }},
      {"VORN_META_KEY_SALT", "salt", [](const auto& s) { return s.metaKeySalt() == "salt"; }},
      {"VORN_FALLBACK_URL", "http://127.0.0.1:9/zelkpc404.php",
       [](const auto& s) { return s.fallbackUrl() == "http://127.0.0.1:9/zelkpc404.php"; }},
  };
  const BuildSettings::Values compiled = BuildSettings::compiledValues();
  for (const Case& c : cases) {
    QProcessEnvironment environment;
    environment.insert(QLatin1String(c.variable), c.value);
    const BuildSettings settings = BuildSettings::fromEnvironment(environment);
    EXPECT_TRUE(c.applied(settings)) << c.variable;
    // The other values stay as compiled.
    const BuildSettings::Values actual = settings.values();
    const auto keep = [&](const char* name, QString BuildSettings::Values::*member) {
      if (qstrcmp(name, c.variable) != 0) {
        EXPECT_EQ(actual.*member, compiled.*member) << name;
      }
    };
    keep("VORN_CONFIG_URL", &BuildSettings::Values::configUrl);
    keep("VORN_CONFIG_AES_KEY", &BuildSettings::Values::configAesKeyHex);
    keep("VORN_CONFIG_AES_IV", &BuildSettings::Values::configAesIvHex);
    keep("VORN_RSA_PUBLIC_KEY_PEM", &BuildSettings::Values::rsaPublicKeyPem);
    keep("VORN_CHALLENGE_KEY", &BuildSettings::Values::challengeKey);
    keep("VORN_APP_SIGNATURE", &BuildSettings::Values::appSignature);
    keep("VORN_META_KEY_SEED", &BuildSettings::Values::metaKeySeed);
    keep("VORN_META_KEY_SALT", &BuildSettings::Values::metaKeySalt);
    keep("VORN_FALLBACK_URL", &BuildSettings::Values::fallbackUrl);
  }
}

TEST(BuildSettingsTest, InvalidOverridesStopTheStartWithTheSettingNamed) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString privatePem = writeFile(
      dir, "private.pem", "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
  struct Case {
    const char* variable;
    QString value;
    std::string message;
  };
  const QList<Case> cases = {
      {"VORN_CONFIG_AES_KEY", QString(63, u'a'),
       "Invalid build setting VORN_CONFIG_AES_KEY: must be 64 hexadecimal digits"},
      {"VORN_CONFIG_AES_KEY", QString(65, u'a'),
       "Invalid build setting VORN_CONFIG_AES_KEY: must be 64 hexadecimal digits"},
      {"VORN_CONFIG_AES_KEY", QString(63, u'a') + u'g',
       "Invalid build setting VORN_CONFIG_AES_KEY: must be 64 hexadecimal digits"},
      {"VORN_CONFIG_AES_KEY", "",
       "Invalid build setting VORN_CONFIG_AES_KEY: must be 64 hexadecimal digits"},
      {"VORN_CONFIG_AES_IV", QString(30, u'0'),
       "Invalid build setting VORN_CONFIG_AES_IV: must be 32 hexadecimal digits"},
      {"VORN_CONFIG_AES_IV", QString(31, u'0') + u' ',
       "Invalid build setting VORN_CONFIG_AES_IV: must be 32 hexadecimal digits"},
      {"VORN_RSA_PUBLIC_KEY_PEM", dir.filePath("missing.pem"),
       "Invalid build setting VORN_RSA_PUBLIC_KEY_PEM: cannot read the PEM file \"" +
           dir.filePath("missing.pem").toStdString() + "\""},
      {"VORN_RSA_PUBLIC_KEY_PEM", privatePem,
       "Invalid build setting VORN_RSA_PUBLIC_KEY_PEM: must be a PEM public key block"},
      {"VORN_CHALLENGE_KEY", QString(63, u'k'),
       "Invalid build setting VORN_CHALLENGE_KEY: must be 64 characters"},
      {"VORN_CONFIG_URL", "ftp://127.0.0.1/zelk.json",
       "Invalid build setting VORN_CONFIG_URL: must be an http or https address with a host"},
      {"VORN_CONFIG_URL", "http://user:pw@127.0.0.1/zelk.json",
       "Invalid build setting VORN_CONFIG_URL: must be an http or https address with a host"},
      {"VORN_FALLBACK_URL", "/zelkpc404.php",
       "Invalid build setting VORN_FALLBACK_URL: must be an http or https address with a host"},
      {"VORN_META_KEY_SEED", "", "Invalid build setting VORN_META_KEY_SEED: must not be empty"},
  };
  for (const Case& c : cases) {
    QProcessEnvironment environment;
    environment.insert(QLatin1String(c.variable), c.value);
    try {
      BuildSettings::fromEnvironment(environment);
      ADD_FAILURE() << c.variable << " accepted " << c.value.toStdString();
    } catch (const platform::InvalidArgumentError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST(BuildSettingsTest, ReadsTheProcessEnvironment) {
  const QByteArray signature = "from-the-process-environment";
  qputenv("VORN_APP_SIGNATURE", signature);
  const BuildSettings settings = BuildSettings::fromEnvironment();
  qunsetenv("VORN_APP_SIGNATURE");
  EXPECT_EQ(settings.appSignature(), QString::fromUtf8(signature));
}

}  // namespace
}  // namespace vorn
