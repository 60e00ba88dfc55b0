#include "app/services/api/request_envelope.h"

#include <QByteArray>

#include "platform/core/errors.h"

namespace vorn {

using Json = vorn::Json;
using platform::RequestOptions;

namespace {

bool staysUnescaped(unsigned char byte) {
  if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
      (byte >= '0' && byte <= '9')) {
    return true;
  }
  switch (byte) {
    case '-':
    case '_':
    case '.':
    case '!':
    case '~':
    case '*':
    case '\'':
    case '(':
    case ')':
      return true;
    default:
      return false;
  }
}

QString bodyText(const platform::RequestBody& body) {
  if (const auto* json = std::get_if<Json>(&body)) {
    if (json->is_null()) return {};
    return QString::fromStdString(json->dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  if (const auto* text = std::get_if<QString>(&body)) return *text;
  if (std::holds_alternative<QByteArray>(body)) {
    throw platform::InvalidArgumentError("a byte body cannot travel in the sealed envelope");
  }
  return {};
}

// What the client's transport would send as "Content-Type" for the body.
std::optional<QString> impliedContentType(const platform::RequestBody& body) {
  if (const auto* json = std::get_if<Json>(&body)) {
    if (!json->is_null()) return QStringLiteral("application/json");
  }
  if (std::holds_alternative<QString>(body)) return QStringLiteral("text/plain; charset=utf-8");
  return std::nullopt;
}

}  // namespace

const std::vector<QString>& RequestEnvelope::sealedHeaderNames() {
  static const std::vector<QString> names = {
      QStringLiteral("Authorization"),      QStringLiteral("X-App-Package"),
      QStringLiteral("X-App-Signature"),    QStringLiteral("X-App-Version-Code"),
      QStringLiteral("X-App-Version-Name"), QStringLiteral("X-Search-Token"),
      QStringLiteral("Content-Type")};
  return names;
}

RequestEnvelope RequestEnvelope::fromRequest(const RequestOptions& options) {
  RequestEnvelope envelope;
  envelope.method = options.method.toUpper();
  envelope.path = options.path;
  envelope.query = encodeQuery(options.query);
  for (const QString& name : sealedHeaderNames()) {
    std::optional<QString> value = options.headers.value(name);
    if (!value && name == QStringLiteral("Content-Type")) value = impliedContentType(options.body);
    if (value) envelope.headers.emplace_back(name, *value);
  }
  envelope.body = bodyText(options.body);
  return envelope;
}

Json RequestEnvelope::toJson() const {
  Json headerObject = Json::object();
  for (const auto& [name, value] : headers) headerObject[name.toStdString()] = value.toStdString();
  Json json = Json::object();
  json["method"] = method.toStdString();
  json["path"] = path.toStdString();
  json["query"] = query.toStdString();
  json["headers"] = std::move(headerObject);
  json["body"] = body.toStdString();
  return json;
}

QString RequestEnvelope::escapeComponent(const QString& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QString escaped;
  for (const char c : text.toUtf8()) {
    const auto byte = static_cast<unsigned char>(c);
    if (staysUnescaped(byte)) {
      escaped.append(QChar(byte));
    } else {
      escaped.append(QChar('%'));
      escaped.append(QChar(kHex[byte >> 4]));
      escaped.append(QChar(kHex[byte & 0x0F]));
    }
  }
  return escaped;
}

QString RequestEnvelope::encodeQuery(const platform::QueryParameters& query) {
  QStringList pairs;
  for (const auto& [name, value] : query) {
    pairs.append(escapeComponent(name) + QChar('=') + escapeComponent(value));
  }
  return pairs.join(QChar('&'));
}

}  // namespace vorn
