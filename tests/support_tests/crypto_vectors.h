#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include "platform/core/json.h"

namespace vorn::testing {

// tests/fixtures/crypto_vectors.json, made by tests/fixtures/make-vectors.sh.
inline const nlohmann::json& cryptoVectors() {
  static const nlohmann::json vectors = [] {
    QFile file(QStringLiteral(VORN_FIXTURES_DIR "/crypto_vectors.json"));
    if (!file.open(QIODevice::ReadOnly)) return nlohmann::json();
    return nlohmann::json::parse(file.readAll().toStdString());
  }();
  return vectors;
}

// A file named relative to the repository, as the vectors name key files.
inline QByteArray repositoryFile(const std::string& relativePath) {
  QFile file(QStringLiteral(VORN_FIXTURES_DIR "/../../") + QString::fromStdString(relativePath));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QByteArray hex(const nlohmann::json& value) {
  return QByteArray::fromHex(QByteArray::fromStdString(value.get<std::string>()));
}

inline QByteArray base64(const nlohmann::json& value) {
  return QByteArray::fromBase64(QByteArray::fromStdString(value.get<std::string>()));
}

inline QByteArray utf8(const nlohmann::json& value) {
  return QByteArray::fromStdString(value.get<std::string>());
}

}  // namespace vorn::testing
