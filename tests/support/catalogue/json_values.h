#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include "platform/core/json.h"
#include <optional>
#include <string>

// Small readers over JSON values and request texts, shared by the catalogue's
// stores and endpoints. Values keep their kinds; these only read them.
namespace vorn::testing::json_values {

using Json = vorn::Json;

std::string utf8(const QString& text);
QString qstring(const std::string& text);

// The text form of a value: a text as it is, a number or boolean as written
// in JSON, null and absent as the empty text.
QString text(const Json& value);
QString text(const Json& object, const char* key);

// A whole number: an integer as it is, another number truncated, a text
// parsed as a decimal integer; none otherwise.
std::optional<qint64> integer(const Json& value);
std::optional<qint64> integer(const QString& text);
qint64 integerOr(const Json& object, const char* key, qint64 fallback);

// The JSON object a request body holds, or none (empty, not JSON, not an object).
std::optional<Json> objectBody(const QByteArray& body);

// Replaces "{base}" in every text of the value, keys left alone.
void expandBase(Json& value, const QString& baseUrl);

// A time as an ISO-8601 text in UTC with milliseconds.
QString isoTime(const QDateTime& time);
// Reads an ISO-8601 date-time (local time without a zone); invalid when unreadable.
QDateTime parseTime(const Json& value);

}  // namespace vorn::testing::json_values
