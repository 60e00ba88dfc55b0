#pragma once

#include <QByteArray>
#include <QString>

namespace vorn::testing {

// The service's side of the values a client build must match: the keys of the
// configuration document, the RSA key pair, the challenge key and the rest.
// Read from a settings file such as tools/demo-service/dev-settings.json; key
// files named there are read relative to the file's folder.
struct ServiceSettings {
  quint16 port = 0;
  QString configUrl;
  QByteArray configAesKey;  // 32 bytes
  QByteArray configAesIv;   // 16 bytes
  QByteArray rsaPublicKeyPem;
  QByteArray rsaPrivateKeyPem;
  QByteArray challengeKey;
  QByteArray appSignature;
  QByteArray metaKeySeed;
  QByteArray metaKeySalt;
  QString fallbackUrl;

  // Password of the salted form of the configuration document: the key as 64
  // lower-case hexadecimal digits.
  QByteArray saltedPassword() const { return configAesKey.toHex(); }

  // Throws std::runtime_error naming the file and the bad entry.
  static ServiceSettings load(const QString& settingsFile);
  // The development settings of the demo service.
  static ServiceSettings development();
  static QString developmentSettingsFile();
};

}  // namespace vorn::testing
