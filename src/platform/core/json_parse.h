#pragma once

// Reading JSON text that comes from outside the program (files, replies,
// launch texts, channel payloads). Everything such text turns into goes
// through here, so that every reader refuses the same things:
// - text that is not JSON or not UTF-8;
// - nesting deeper than kMaxJsonDepth arrays and objects. Copying, comparing
//   and writing a value recurse once per level, so a deeper value would
//   overflow the stack later, far from where it came in.
// Member order and the integer/unsigned/real kinds are kept exactly; a key
// given twice keeps its first place and its last value.
#include <cstddef>
#include <optional>
#include <string_view>

#include <QByteArray>

#include "platform/core/json_fwd.h"

namespace vorn {

inline constexpr std::size_t kMaxJsonDepth = 128;

// The value of `text`; fails with platform::FormatError saying what is wrong.
Json parseJson(std::string_view text);

// The value of `text`, or nothing when parseJson would fail.
std::optional<Json> tryParseJson(std::string_view text);

// The bytes of a QByteArray as the text parseJson takes, without a copy.
inline std::string_view byteView(const QByteArray& bytes) {
  return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

}  // namespace vorn
