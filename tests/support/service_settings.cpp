#include "support/service_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/core/json.h"
#include <stdexcept>

namespace vorn::testing {
namespace {

using Json = vorn::Json;

[[noreturn]] void fail(const QString& file, const QString& what) {
  throw std::runtime_error(QStringLiteral("%1: %2").arg(file, what).toStdString());
}

QByteArray readFile(const QString& path, const QString& settingsFile) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fail(settingsFile, "cannot read " + path);
  return file.readAll();
}

QByteArray text(const Json& document, const char* name, const QString& file) {
  const auto member = document.find(name);
  if (member == document.end() || !member->is_string()) {
    fail(file, QStringLiteral("%1 must be a text").arg(QLatin1String(name)));
  }
  return QByteArray::fromStdString(member->get<std::string>());
}

QByteArray hexBytes(const Json& document, const char* name, int size, const QString& file) {
  const QByteArray digits = text(document, name, file);
  const QByteArray bytes = QByteArray::fromHex(digits);
  if (digits.size() != size * 2 || bytes.size() != size || bytes.toHex() != digits.toLower()) {
    fail(file,
         QStringLiteral("%1 must be %2 hexadecimal digits").arg(QLatin1String(name)).arg(size * 2));
  }
  return bytes;
}

}  // namespace

ServiceSettings ServiceSettings::load(const QString& settingsFile) {
  const QByteArray raw = readFile(settingsFile, settingsFile);
  const Json document = Json::parse(raw.toStdString(), nullptr, false);
  if (!document.is_object()) fail(settingsFile, "not a JSON object");
  const QDir folder = QFileInfo(settingsFile).absoluteDir();
  auto keyFile = [&](const char* name) {
    return readFile(folder.absoluteFilePath(QString::fromUtf8(text(document, name, settingsFile))),
                    settingsFile);
  };

  ServiceSettings settings;
  if (const auto port = document.find("port"); port != document.end()) {
    if (!port->is_number_unsigned() || port->get<unsigned>() > 65535)
      fail(settingsFile, "bad port");
    settings.port = static_cast<quint16>(port->get<unsigned>());
  }
  settings.configUrl = QString::fromUtf8(text(document, "VORN_CONFIG_URL", settingsFile));
  settings.configAesKey = hexBytes(document, "VORN_CONFIG_AES_KEY", 32, settingsFile);
  settings.configAesIv = hexBytes(document, "VORN_CONFIG_AES_IV", 16, settingsFile);
  settings.rsaPublicKeyPem = keyFile("VORN_RSA_PUBLIC_KEY_PEM");
  settings.rsaPrivateKeyPem = keyFile("VORN_RSA_PRIVATE_KEY_PEM");
  settings.challengeKey = text(document, "VORN_CHALLENGE_KEY", settingsFile);
  settings.appSignature = text(document, "VORN_APP_SIGNATURE", settingsFile);
  settings.metaKeySeed = text(document, "VORN_META_KEY_SEED", settingsFile);
  settings.metaKeySalt = text(document, "VORN_META_KEY_SALT", settingsFile);
  settings.fallbackUrl = QString::fromUtf8(text(document, "VORN_FALLBACK_URL", settingsFile));
  return settings;
}

QString ServiceSettings::developmentSettingsFile() {
  return QStringLiteral(VORN_DEV_SETTINGS_DIR "/dev-settings.json");
}

ServiceSettings ServiceSettings::development() { return load(developmentSettingsFile()); }

}  // namespace vorn::testing
