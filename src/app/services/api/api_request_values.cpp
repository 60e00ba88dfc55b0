#include "app/services/api/api_request_values.h"

#include <QByteArray>
#include <utility>

namespace vorn::request_values {

using Json = vorn::Json;
using platform::HttpHeaders;
using platform::QueryParameters;
using platform::RequestBody;
using platform::RequestOptions;

namespace {

QString fromJsonText(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

const Json* member(const RequestOptions& options, const char* key) {
  if (!options.extra.is_object()) return nullptr;
  const auto found = options.extra.find(key);
  return found == options.extra.end() ? nullptr : &*found;
}

}  // namespace

RequestOptions newRequest(const QString& method, const QString& path, QueryParameters query) {
  RequestOptions options;
  options.method = method;
  options.path = path;
  options.query = std::move(query);
  return options;
}

void setOwner(RequestOptions& options, const AuthSession& owner) {
  if (!options.extra.is_object()) options.extra = Json::object();
  options.extra[kAuthOwner] = owner.ownerArguments();
}

std::optional<AuthSession> ownerOf(const RequestOptions& options) {
  const Json* value = member(options, kAuthOwner);
  if (value == nullptr || !value->is_object()) return std::nullopt;
  const auto account = value->find("account");
  const auto sessionId = value->find("sessionId");
  if (account == value->end() || sessionId == value->end() || !account->is_string() ||
      !sessionId->is_string()) {
    return std::nullopt;
  }
  return AuthSession{fromJsonText(*account), fromJsonText(*sessionId)};
}

bool flag(const RequestOptions& options, const char* key) {
  const Json* value = member(options, key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

std::optional<QString> text(const RequestOptions& options, const char* key) {
  const Json* value = member(options, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return fromJsonText(*value);
}

qint64 integer(const RequestOptions& options, const char* key, qint64 fallback) {
  const Json* value = member(options, key);
  if (value == nullptr || !value->is_number_integer()) return fallback;
  return value->get<qint64>();
}

Json queryToValue(const QueryParameters& query) {
  Json pairs = Json::array();
  for (const auto& [name, value] : query) {
    pairs.push_back(Json::array({name.toStdString(), value.toStdString()}));
  }
  return pairs;
}

QueryParameters queryFromValue(const Json& value) {
  QueryParameters query;
  if (!value.is_array()) return query;
  for (const Json& pair : value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      continue;
    }
    query.emplace_back(fromJsonText(pair[0]), fromJsonText(pair[1]));
  }
  return query;
}

Json headersToValue(const HttpHeaders& headers) {
  Json object = Json::object();
  for (const auto& [name, value] : headers.entries())
    object[name.toStdString()] = value.toStdString();
  return object;
}

HttpHeaders headersFromValue(const Json& value) {
  HttpHeaders headers;
  if (!value.is_object()) return headers;
  for (const auto& [name, entry] : value.items()) {
    if (entry.is_string()) headers.add(QString::fromStdString(name), fromJsonText(entry));
  }
  return headers;
}

Json bodyToValue(const RequestBody& body) {
  if (const auto* json = std::get_if<Json>(&body)) return Json{{"kind", "json"}, {"value", *json}};
  if (const auto* text = std::get_if<QString>(&body)) {
    return Json{{"kind", "text"}, {"value", text->toStdString()}};
  }
  if (const auto* bytes = std::get_if<QByteArray>(&body)) {
    return Json{{"kind", "bytes"}, {"value", bytes->toBase64().toStdString()}};
  }
  return nullptr;
}

RequestBody bodyFromValue(const Json& value) {
  if (!value.is_object()) return {};
  const auto kind = value.find("kind");
  const auto content = value.find("value");
  if (kind == value.end() || content == value.end() || !kind->is_string()) return {};
  const std::string name = kind->get<std::string>();
  if (name == "json") return *content;
  if (!content->is_string()) return {};
  if (name == "text") return fromJsonText(*content);
  if (name == "bytes")
    return QByteArray::fromBase64(QByteArray::fromStdString(content->get<std::string>()));
  return {};
}

bool holdsOriginal(const RequestOptions& options) {
  return text(options, kOriginalMethod).has_value() && text(options, kOriginalPath).has_value();
}

QString originalMethod(const RequestOptions& options) {
  return text(options, kOriginalMethod).value_or(options.method).toUpper();
}

QString originalPath(const RequestOptions& options) {
  return text(options, kOriginalPath).value_or(options.path);
}

RequestOptions unsealed(const RequestOptions& sealed) {
  RequestOptions options = sealed;
  options.method = originalMethod(sealed);
  options.path = originalPath(sealed);
  const Json* query = member(sealed, kOriginalQuery);
  options.query = query != nullptr ? queryFromValue(*query) : QueryParameters{};
  const Json* body = member(sealed, kOriginalData);
  options.body = body != nullptr ? bodyFromValue(*body) : RequestBody{};
  const Json* headers = member(sealed, kOriginalHeaders);
  options.headers = headers != nullptr ? headersFromValue(*headers) : HttpHeaders{};
  return options;
}

std::optional<QString> requestAccessToken(const RequestOptions& options) {
  std::optional<QString> authorization = options.headers.value(QStringLiteral("Authorization"));
  if (!authorization) {
    const Json* kept = member(options, kOriginalHeaders);
    if (kept != nullptr) {
      authorization = headersFromValue(*kept).value(QStringLiteral("Authorization"));
    }
  }
  if (!authorization) return std::nullopt;
  const QString trimmed = authorization->trimmed();
  if (trimmed.size() < 7 || trimmed.left(7).toLower() != QStringLiteral("bearer ")) {
    return std::nullopt;
  }
  const QString token = trimmed.mid(7).trimmed();
  if (token.isEmpty()) return std::nullopt;
  return token;
}

std::optional<qint64> replyCode(const Json& body) {
  if (!body.is_object()) return std::nullopt;
  const auto code = body.find("code");
  if (code == body.end()) return std::nullopt;
  if (code->is_number_integer()) return code->get<qint64>();
  if (code->is_number_float()) {
    const double value = code->get<double>();
    if (value >= -9.0e15 && value <= 9.0e15 &&
        value == static_cast<double>(static_cast<qint64>(value))) {
      return static_cast<qint64>(value);
    }
    return std::nullopt;
  }
  if (code->is_string()) {
    bool ok = false;
    const qint64 value = fromJsonText(*code).trimmed().toLongLong(&ok);
    if (ok) return value;
  }
  return std::nullopt;
}

}  // namespace vorn::request_values
