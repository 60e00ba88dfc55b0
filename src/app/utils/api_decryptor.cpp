#include "app/utils/api_decryptor.h"

#include <limits>

#include "app/config/api_config.h"
#include "app/crypto/native_crypto.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using platform::FormatError;
using platform::StateError;

constexpr int kKeySize = 32;
constexpr int kIvSize = 16;

const Json* documentMember(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// The text form of any value; absent (or null) gives nothing.
QString decryptedTextForm(const Json* value) {
  if (value == nullptr || value->is_null()) return {};
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  return QString::fromStdString(value->dump());
}

QByteArray base64Body(const QString& text) {
  const QString body = text.startsWith(QLatin1String("enc:")) ? text.mid(4) : text;
  const auto decoded =
      QByteArray::fromBase64Encoding(body.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw FormatError("Invalid Base64 text");
  return decoded.decoded;
}

}  // namespace

ApiDecryptor::ApiDecryptor(const ApiConfig& config, QString defaultSeed, QString defaultSalt)
    : config_(config), defaultSeed_(std::move(defaultSeed)), defaultSalt_(std::move(defaultSalt)) {}

Json ApiDecryptor::defaults() const {
  return {{"enabled", true},
          {"key_seed", defaultSeed_.toStdString()},
          {"key_salt", defaultSalt_.toStdString()},
          {"iterations", kDefaultIterations}};
}

QString ApiDecryptor::decrypt(const QString& text) const {
  return decrypt(text, config_.security().value_or(defaults()));
}

QString ApiDecryptor::decrypt(const QString& text, const Json& security) {
  const Json* enabled = documentMember(security, "enabled");
  if (enabled != nullptr && enabled->is_boolean() && !enabled->get<bool>()) {
    throw StateError(QStringLiteral("API 业务数据解密未启用"));
  }
  const QString seed = decryptedTextForm(documentMember(security, "key_seed"));
  const QString salt = decryptedTextForm(documentMember(security, "key_salt"));
  if (seed.isEmpty() || salt.isEmpty()) {
    throw StateError(QStringLiteral("API 业务数据解密参数不完整"));
  }
  const int iterations = readIterations(documentMember(security, "iterations"));
  if (iterations > kMaxIterations) {
    throw StateError(QStringLiteral("API 业务数据解密迭代次数超过上限 %1").arg(kMaxIterations));
  }
  const QByteArray password = seed.toUtf8();
  const QByteArray key =
      NativeCrypto::pbkdf2HmacSha256(password, salt.toUtf8(), iterations, kKeySize);
  const QByteArray iv = NativeCrypto::pbkdf2HmacSha256(
      password, (salt + QStringLiteral("_iv")).toUtf8(), iterations, kIvSize);
  return QString::fromUtf8(NativeCrypto::aesCbcDecrypt(key, iv, base64Body(text)));
}

QCoro::Task<QString> ApiDecryptor::decryptOnWorker(QString text) const {
  return decryptOnWorker(std::move(text), config_.security().value_or(defaults()));
}

QCoro::Task<QString> ApiDecryptor::decryptOnWorker(QString text, Json security) {
  const auto decrypting = [text = std::move(text), security = std::move(security)] {
    return decrypt(text, security);
  };
  QCoro::Task<QString> running = platform::runOnWorker(decrypting);
  co_return co_await running;
}

int ApiDecryptor::readIterations(const Json* value) {
  if (value != nullptr && value->is_number_integer()) {
    if (value->is_number_unsigned()) {
      const auto count = value->get<std::uint64_t>();
      if (count > 0 && count <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
        return static_cast<int>(count);
      }
    } else if (const auto count = value->get<std::int64_t>();
               count > 0 && count <= std::numeric_limits<int>::max()) {
      return static_cast<int>(count);
    }
  }
  bool ok = false;
  const int parsed = decryptedTextForm(value).trimmed().toInt(&ok, 10);
  return ok ? parsed : kDefaultIterations;
}

}  // namespace vorn
