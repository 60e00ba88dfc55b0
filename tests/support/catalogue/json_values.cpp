#include "support/catalogue/json_values.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>
#include <cmath>

namespace vorn::testing::json_values {

std::string utf8(const QString& text) { return text.toStdString(); }

QString qstring(const std::string& text) { return QString::fromStdString(text); }

QString text(const Json& value) {
  if (value.is_string()) return qstring(value.get<std::string>());
  if (value.is_null()) return {};
  return qstring(value.dump());
}

QString text(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto found = object.find(key);
  return found == object.end() ? QString() : text(*found);
}

std::optional<qint64> integer(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_unsigned()) return static_cast<qint64>(value.get<quint64>());
  if (value.is_number_float()) {
    const double number = value.get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    return static_cast<qint64>(std::trunc(number));
  }
  if (value.is_string()) return integer(text(value));
  return std::nullopt;
}

std::optional<qint64> integer(const QString& text) {
  bool ok = false;
  const qint64 number = text.trimmed().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return number;
}

qint64 integerOr(const Json& object, const char* key, qint64 fallback) {
  if (!object.is_object() || !object.contains(key)) return fallback;
  return integer(object.at(key)).value_or(fallback);
}

std::optional<Json> objectBody(const QByteArray& body) {
  Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

void expandBase(Json& value, const QString& baseUrl) {
  if (value.is_string()) {
    const QString current = text(value);
    if (current.contains(QStringLiteral("{base}"))) {
      value = utf8(QString(current).replace(QStringLiteral("{base}"), baseUrl));
    }
  } else if (value.is_array() || value.is_object()) {
    for (Json& element : value) expandBase(element, baseUrl);
  }
}

QString isoTime(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

QDateTime parseTime(const Json& value) {
  if (!value.is_string()) return {};
  QString textValue = text(value).trimmed();
  if (textValue.isEmpty()) return {};
  if (textValue.size() > 10 && textValue.at(10) == QLatin1Char(' '))
    textValue[10] = QLatin1Char('T');
  // Qt reads milliseconds only: cut a longer fraction (microseconds) to three digits.
  static const QRegularExpression longFraction(QStringLiteral("(\\.\\d{3})\\d+"));
  textValue.replace(longFraction, QStringLiteral("\\1"));
  QDateTime time = QDateTime::fromString(textValue, Qt::ISODateWithMs);
  if (!time.isValid()) time = QDateTime::fromString(textValue, Qt::ISODate);
  return time;
}

}  // namespace vorn::testing::json_values
