#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

namespace vorn {

// The values this build shares with the service: the configuration document's
// address, key and iv, the service's RSA public key, the challenge key, the
// app signature, the metadata decryptor's default seed and salt, and the
// fallback page. They are compiled in from the build's CMake settings; at
// start-up an environment variable of the same name overrides each one (for
// the public key it names a PEM file). Every value is checked when the object
// is made, so a bad override stops the start instead of being used.
class BuildSettings {
 public:
  struct Values {
    QString configUrl;
    QString configAesKeyHex;  // 64 hexadecimal digits
    QString configAesIvHex;   // 32 hexadecimal digits
    QString rsaPublicKeyPem;  // PEM text of a SubjectPublicKeyInfo block
    QString challengeKey;     // 64 characters
    QString appSignature;
    QString metaKeySeed;
    QString metaKeySalt;
    QString fallbackUrl;
  };

  // Fails with platform::InvalidArgumentError naming the bad setting.
  explicit BuildSettings(const Values& values);

  static Values compiledValues();
  // The compiled values with the process environment's overrides.
  static BuildSettings fromEnvironment();
  static BuildSettings fromEnvironment(const QProcessEnvironment& environment);

  const Values& values() const { return values_; }
  const QString& configUrl() const { return values_.configUrl; }
  const QByteArray& configAesKey() const { return configAesKey_; }  // 32 bytes
  const QByteArray& configAesIv() const { return configAesIv_; }    // 16 bytes
  const QString& rsaPublicKeyPem() const { return values_.rsaPublicKeyPem; }
  const QString& challengeKey() const { return values_.challengeKey; }
  const QString& appSignature() const { return values_.appSignature; }
  const QString& metaKeySeed() const { return values_.metaKeySeed; }
  const QString& metaKeySalt() const { return values_.metaKeySalt; }
  const QString& fallbackUrl() const { return values_.fallbackUrl; }

  static QString versionName();
  // The subject (common name) of the only certificate whose signed installers the update
  // starts: the release publisher in a release build, the test publisher in development. Not
  // overridden by the environment: whoever could set it could name any signer.
  static QString installerPublisher();
  static QString versionCode();

 private:
  Values values_;
  QByteArray configAesKey_;
  QByteArray configAesIv_;
};

}  // namespace vorn
