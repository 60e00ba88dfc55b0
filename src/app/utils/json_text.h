#pragma once

#include <QString>
#include "platform/core/json.h"
#include <initializer_list>
#include <optional>

namespace vorn {

// The text form of a JSON value as the server or the store gave it: a text as
// it is, an integer in decimal, a real as JSON writes it ("1.5", "1.0"), a
// boolean as "true" or "false", a list or map as its JSON text. Nothing for
// null (and for an absent value).
std::optional<QString> jsonTextForm(const vorn::Json& value);

// Whether a key holding null counts as present in a "first of these keys"
// lookup. Absent unless the reply's rules say a null value is given.
enum class JsonNull { absent, present };

// The first present value under `keys`, in order. None when `map` is no map or
// holds none of them. Every "first present of these keys" lookup goes through
// here or through jsonFirstText.
const vorn::Json* jsonFirstPresent(const vorn::Json& map, std::initializer_list<const char*> keys,
                                   JsonNull nulls = JsonNull::absent);

// Which text a "first text of these keys" lookup takes: the first whose text
// form is not empty (as it is), the first not blank after trimming (as it
// is), or the first not blank after trimming (trimmed).
enum class JsonText { nonEmpty, nonBlank, trimmed };

// The text form of the first value under `keys`, in order, that `pick` takes;
// null and absent values are passed over. None when `map` is no map or no key
// gives one.
std::optional<QString> jsonFirstText(const vorn::Json& map, std::initializer_list<const char*> keys,
                                     JsonText pick);

// A whole number read leniently: a number truncated towards zero (kept within
// the 64-bit range), anything else by its text form as a decimal integer, 0
// when that fails (null included).
qint64 jsonLenientInteger(const vorn::Json& value);

// The integer pick of the ranking strip and page: for each key in order, an
// integer as it is, another number truncated towards zero (kept within the
// 64-bit range), else the value's text when it parses as a whole decimal
// number (trimmed); the fallback when no key gives one or `map` is no map.
qint64 jsonPickInteger(const vorn::Json& map, std::initializer_list<const char*> keys,
                       qint64 fallback = 0);

// The text pick of the ranking strip and page: the text form of the first
// value under `keys` that is not blank after trimming, untrimmed; absent and
// null values are skipped. The fallback when none is found.
QString jsonPickText(const vorn::Json& map, std::initializer_list<const char*> keys,
                     const QString& fallback = {});

}  // namespace vorn
