#include "app/config/build_settings.h"

#include <QFile>
#include <QUrl>
#include <algorithm>

#include "platform/core/errors.h"
#include "vorn/build_settings_defaults.h"

namespace vorn {
namespace {

using platform::InvalidArgumentError;

[[noreturn]] void reject(const char* name, const QString& why) {
  // Never quote the value: most of these are secrets.
  throw InvalidArgumentError(
      QStringLiteral("Invalid build setting %1: %2").arg(QLatin1String(name), why));
}

QByteArray hexBytes(const char* name, const QString& digits, int size) {
  const bool allHex = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) {
    return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
  });
  if (digits.size() != size * 2 || !allHex) {
    reject(name, QStringLiteral("must be %1 hexadecimal digits").arg(size * 2));
  }
  return QByteArray::fromHex(digits.toLatin1());
}

void requireHttpUrl(const char* name, const QString& text) {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty() ||
      !url.userInfo().isEmpty()) {
    reject(name, QStringLiteral("must be an http or https address with a host"));
  }
}

void requireNotEmpty(const char* name, const QString& text) {
  if (text.isEmpty()) reject(name, QStringLiteral("must not be empty"));
}

void requirePublicKeyPem(const char* name, const QString& pem) {
  if (!pem.contains(u"-----BEGIN PUBLIC KEY-----") || !pem.contains(u"-----END PUBLIC KEY-----")) {
    reject(name, QStringLiteral("must be a PEM public key block"));
  }
}

QString readPemFile(const char* name, const QString& path) {
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
    reject(name, QStringLiteral("cannot read the PEM file \"%1\"").arg(path));
  }
  return QString::fromUtf8(file.readAll());
}

}  // namespace

BuildSettings::BuildSettings(const Values& values) : values_(values) {
  requireHttpUrl("VORN_CONFIG_URL", values_.configUrl);
  configAesKey_ = hexBytes("VORN_CONFIG_AES_KEY", values_.configAesKeyHex, 32);
  configAesIv_ = hexBytes("VORN_CONFIG_AES_IV", values_.configAesIvHex, 16);
  requirePublicKeyPem("VORN_RSA_PUBLIC_KEY_PEM", values_.rsaPublicKeyPem);
  if (values_.challengeKey.size() != 64) {
    reject("VORN_CHALLENGE_KEY", QStringLiteral("must be 64 characters"));
  }
  requireNotEmpty("VORN_APP_SIGNATURE", values_.appSignature);
  requireNotEmpty("VORN_META_KEY_SEED", values_.metaKeySeed);
  requireNotEmpty("VORN_META_KEY_SALT", values_.metaKeySalt);
  requireHttpUrl("VORN_FALLBACK_URL", values_.fallbackUrl);
}

BuildSettings::Values BuildSettings::compiledValues() {
  namespace d = build_defaults;
  return Values{
      .configUrl = QString::fromUtf8(d::kConfigUrl),
      .configAesKeyHex = QString::fromUtf8(d::kConfigAesKeyHex),
      .configAesIvHex = QString::fromUtf8(d::kConfigAesIvHex),
      .rsaPublicKeyPem = QString::fromUtf8(d::kRsaPublicKeyPem),
      .challengeKey = QString::fromUtf8(d::kChallengeKey),
      .appSignature = QString::fromUtf8(d::kAppSignature),
      .metaKeySeed = QString::fromUtf8(d::kMetaKeySeed),
      .metaKeySalt = QString::fromUtf8(d::kMetaKeySalt),
      .fallbackUrl = QString::fromUtf8(d::kFallbackUrl),
  };
}

BuildSettings BuildSettings::fromEnvironment() {
  return fromEnvironment(QProcessEnvironment::systemEnvironment());
}

BuildSettings BuildSettings::fromEnvironment(const QProcessEnvironment& environment) {
  Values values = compiledValues();
  const auto override = [&](const char* name, QString& value) {
    const QString variable = QLatin1String(name);
    if (environment.contains(variable)) value = environment.value(variable);
  };
  override("VORN_CONFIG_URL", values.configUrl);
  override("VORN_CONFIG_AES_KEY", values.configAesKeyHex);
  override("VORN_CONFIG_AES_IV", values.configAesIvHex);
  override("VORN_CHALLENGE_KEY", values.challengeKey);
  override("VORN_APP_SIGNATURE", values.appSignature);
  override("VORN_META_KEY_SEED", values.metaKeySeed);
  override("VORN_META_KEY_SALT", values.metaKeySalt);
  override("VORN_FALLBACK_URL", values.fallbackUrl);
  if (const QString pem = QStringLiteral("VORN_RSA_PUBLIC_KEY_PEM"); environment.contains(pem)) {
    values.rsaPublicKeyPem = readPemFile("VORN_RSA_PUBLIC_KEY_PEM", environment.value(pem));
  }
  return BuildSettings(values);
}

QString BuildSettings::versionName() { return QString::fromUtf8(build_defaults::kVersionName); }

QString BuildSettings::installerPublisher() {
  return QString::fromUtf8(build_defaults::kInstallerPublisher);
}

QString BuildSettings::versionCode() { return QString::fromUtf8(build_defaults::kVersionCode); }

}  // namespace vorn
