#include "platform/core/json_parse.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

// A recursive-descent reader that builds the value directly. It accepts
// exactly what nlohmann's parser accepts and gives the same value: the same
// grammar, strict UTF-8, the same number kinds (an integer without sign is
// unsigned, one with "-" is signed, one that does not fit is a real; a real
// that overflows is an error), a leading byte order mark skipped, and a key
// given twice keeps its first place and its last value. It is several times
// faster: no token buffer, strings taken in one piece when they hold no
// escape, and each object and list built once at its full size.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text)
      : begin_(text.data()), at_(text.data()), end_(text.data() + text.size()) {}

  bool read(Json& value) {
    if (end_ - at_ >= 3 && at_[0] == '\xEF' && at_[1] == '\xBB' && at_[2] == '\xBF') at_ += 3;
    skipSpace();
    if (!readValue(value, 0)) return false;
    skipSpace();
    return at_ == end_ || fail("text after the value");
  }

  const std::string& failure() const { return failure_; }

 private:
  bool fail(const char* reason) {
    if (failure_.empty()) {
      failure_ = "not JSON at byte " + std::to_string(at_ - begin_) + ": " + reason;
    }
    return false;
  }

  void skipSpace() {
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) ++at_;
  }

  bool readValue(Json& value, std::size_t depth) {
    if (at_ == end_) return fail("the text ends where a value should start");
    switch (*at_) {
      case '{':
        return readObject(value, depth + 1);
      case '[':
        return readArray(value, depth + 1);
      case '"': {
        std::string text;
        if (!readString(text)) return false;
        value = std::move(text);
        return true;
      }
      case 't':
        return readLiteral("true", Json(true), value);
      case 'f':
        return readLiteral("false", Json(false), value);
      case 'n':
        return readLiteral("null", Json(nullptr), value);
      default:
        return readNumber(value);
    }
  }

  bool readLiteral(std::string_view word, Json literal, Json& value) {
    if (std::string_view(at_, std::min<std::size_t>(word.size(), end_ - at_)) != word) {
      return fail("invalid literal");
    }
    at_ += word.size();
    value = std::move(literal);
    return true;
  }

  bool enter(std::size_t depth) {
    if (depth <= kMaxJsonDepth) return true;
    failure_ = "JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return false;
  }

  // Members are gathered on one stack shared by every open object (a nested
  // object's members sit above its parent's and leave before the parent
  // goes on), then moved into an object reserved at its full size.
  bool readObject(Json& value, std::size_t depth) {
    if (!enter(depth)) return false;
    ++at_;
    const std::size_t first = members_.size();
    skipSpace();
    if (at_ != end_ && *at_ == '}') {
      ++at_;
      value = Json::object();
      return true;
    }
    while (true) {
      if (at_ == end_ || *at_ != '"') return fail("expected a member name");
      std::string name;
      if (!readString(name)) return false;
      skipSpace();
      if (at_ == end_ || *at_ != ':') return fail("expected \":\" after a member name");
      ++at_;
      skipSpace();
      Json member;
      if (!readValue(member, depth)) return false;
      members_.emplace_back(std::move(name), std::move(member));
      skipSpace();
      if (at_ == end_) return fail("the text ends inside an object");
      if (*at_ == '}') break;
      if (*at_ != ',') return fail("expected \",\" or \"}\" in an object");
      ++at_;
      skipSpace();
    }
    ++at_;
    value = Json::object();
    auto& object = value.get_ref<Json::object_t&>();
    object.reserve(members_.size() - first);
    for (auto member = members_.begin() + first; member != members_.end(); ++member) {
      object[std::move(member->first)] = std::move(member->second);
    }
    members_.resize(first);
    return true;
  }

  bool readArray(Json& value, std::size_t depth) {
    if (!enter(depth)) return false;
    ++at_;
    const std::size_t first = elements_.size();
    skipSpace();
    if (at_ != end_ && *at_ == ']') {
      ++at_;
      value = Json::array();
      return true;
    }
    while (true) {
      Json element;
      if (!readValue(element, depth)) return false;
      elements_.push_back(std::move(element));
      skipSpace();
      if (at_ == end_) return fail("the text ends inside a list");
      if (*at_ == ']') break;
      if (*at_ != ',') return fail("expected \",\" or \"]\" in a list");
      ++at_;
      skipSpace();
    }
    ++at_;
    value = Json::array();
    auto& array = value.get_ref<Json::array_t&>();
    array.assign(std::make_move_iterator(elements_.begin() + first),
                 std::make_move_iterator(elements_.end()));
    elements_.resize(first);
    return true;
  }

  // ---- strings ----

  static bool isContinuation(unsigned char byte, unsigned char low = 0x80,
                             unsigned char high = 0xBF) {
    return byte >= low && byte <= high;
  }

  // The length of the well-formed UTF-8 sequence at `at_` (RFC 3629), or 0.
  std::size_t utf8SequenceLength() const {
    const auto* bytes = reinterpret_cast<const unsigned char*>(at_);
    const std::ptrdiff_t left = end_ - at_;
    const unsigned char lead = bytes[0];
    const auto following = [&](std::size_t count, unsigned char low, unsigned char high) {
      if (left < std::ptrdiff_t(count + 1) || !isContinuation(bytes[1], low, high)) return false;
      for (std::size_t i = 2; i <= count; ++i) {
        if (!isContinuation(bytes[i])) return false;
      }
      return true;
    };
    if (lead >= 0xC2 && lead <= 0xDF) return following(1, 0x80, 0xBF) ? 2 : 0;
    if (lead == 0xE0) return following(2, 0xA0, 0xBF) ? 3 : 0;
    if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
      return following(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead == 0xED) return following(2, 0x80, 0x9F) ? 3 : 0;
    if (lead == 0xF0) return following(3, 0x90, 0xBF) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3) return following(3, 0x80, 0xBF) ? 4 : 0;
    if (lead == 0xF4) return following(3, 0x80, 0x8F) ? 4 : 0;
    return 0;
  }

  // Whether one of the eight bytes is below 0x20, '"', '\' or not ASCII
  // (exact for the first three; a byte of 0x80 or more is always reported).
  static bool mayHoldSpecialByte(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    const auto belowOrZero = [](std::uint64_t bytes, std::uint64_t limit) {
      return (bytes - kOnes * limit) & ~bytes & kHighBits;
    };
    return ((word & kHighBits) | belowOrZero(word, 0x20) |
            belowOrZero(word ^ (kOnes * '"'), 1) | belowOrZero(word ^ (kOnes * '\\'), 1)) != 0;
  }

  // Moves past the bytes that stand for themselves: valid UTF-8 other than
  // '"', '\' and the control characters. False at invalid UTF-8.
  bool skipPlainBytes() {
    while (end_ - at_ >= 8) {  // eight ASCII bytes at a time while none is special
      std::uint64_t word;
      std::memcpy(&word, at_, 8);
      if (mayHoldSpecialByte(word)) break;
      at_ += 8;
    }
    while (at_ != end_) {
      const auto byte = static_cast<unsigned char>(*at_);
      if (byte < 0x80) {
        if (byte < 0x20 || byte == '"' || byte == '\\') return true;
        ++at_;
        continue;
      }
      const std::size_t length = utf8SequenceLength();
      if (length == 0) return fail("invalid UTF-8 in a text");
      at_ += length;
    }
    return true;
  }

  bool readHex4(std::uint32_t& unit) {
    if (end_ - at_ < 4) return fail("the text ends inside a \\u escape");
    unit = 0;
    for (int i = 0; i < 4; ++i, ++at_) {
      const char c = *at_;
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= std::uint32_t(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        unit |= std::uint32_t(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        unit |= std::uint32_t(c - 'A' + 10);
      } else {
        return fail("invalid \\u escape");
      }
    }
    return true;
  }

  static void appendUtf8(std::string& text, std::uint32_t point) {
    if (point < 0x80) {
      text += char(point);
    } else if (point < 0x800) {
      text += char(0xC0 | (point >> 6));
      text += char(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
      text += char(0xE0 | (point >> 12));
      text += char(0x80 | ((point >> 6) & 0x3F));
      text += char(0x80 | (point & 0x3F));
    } else {
      text += char(0xF0 | (point >> 18));
      text += char(0x80 | ((point >> 12) & 0x3F));
      text += char(0x80 | ((point >> 6) & 0x3F));
      text += char(0x80 | (point & 0x3F));
    }
  }

  // After the "\": one escape, appended to `text`.
  bool readEscape(std::string& text) {
    if (at_ == end_) return fail("the text ends inside an escape");
    const char kind = *at_++;
    switch (kind) {
      case '"':
      case '\\':
      case '/':
        text += kind;
        return true;
      case 'b':
        text += '\b';
        return true;
      case 'f':
        text += '\f';
        return true;
      case 'n':
        text += '\n';
        return true;
      case 'r':
        text += '\r';
        return true;
      case 't':
        text += '\t';
        return true;
      case 'u':
        break;
      default:
        --at_;
        return fail("invalid escape");
    }
    std::uint32_t unit = 0;
    if (!readHex4(unit)) return false;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return fail("a low surrogate without a high one");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint32_t low = 0;
      if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') {
        return fail("a high surrogate without a low one");
      }
      at_ += 2;
      if (!readHex4(low)) return false;
      if (low < 0xDC00 || low > 0xDFFF) return fail("a high surrogate without a low one");
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(text, unit);
    return true;
  }

  bool readString(std::string& text) {
    ++at_;  // the opening quote
    const char* run = at_;
    if (!skipPlainBytes()) return false;
    if (at_ != end_ && *at_ == '"') {  // no escape: one piece
      text.assign(run, at_);
      ++at_;
      return true;
    }
    text.assign(run, at_);
    while (true) {
      if (at_ == end_) return fail("the text ends inside a text value");
      const char c = *at_;
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c != '\\') return fail("a control character in a text value");
      ++at_;
      if (!readEscape(text)) return false;
      run = at_;
      if (!skipPlainBytes()) return false;
      text.append(run, at_);
    }
  }

  // ---- numbers ----

  static bool isDigit(char c) { return c >= '0' && c <= '9'; }

  bool readNumber(Json& value) {
    const char* start = at_;
    if (*at_ == '-') ++at_;
    if (at_ == end_ || !isDigit(*at_)) return fail("expected a value");
    if (*at_ == '0') {
      ++at_;
    } else {
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    bool integral = true;
    if (at_ != end_ && *at_ == '.') {
      integral = false;
      ++at_;
      if (at_ == end_ || !isDigit(*at_)) return fail("expected a digit after \".\"");
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
      integral = false;
      ++at_;
      if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
      if (at_ == end_ || !isDigit(*at_)) return fail("expected a digit in the exponent");
      while (at_ != end_ && isDigit(*at_)) ++at_;
    }
    if (integral) {
      if (*start == '-') {
        std::int64_t number = 0;
        if (std::from_chars(start, at_, number).ec == std::errc()) {
          value = number;
          return true;
        }
      } else {
        std::uint64_t number = 0;
        if (std::from_chars(start, at_, number).ec == std::errc()) {
          value = number;
          return true;
        }
      }
      // An integer that does not fit is read as a real.
    }
    double number = 0;
    const auto [end, error] = std::from_chars(start, at_, number);
    if (error == std::errc() && end == at_) {
      value = number;
      return true;
    }
    // Out of range: nlohmann refuses an overflow and keeps what strtod
    // makes of an underflow (a zero or a subnormal of the right sign).
    Json decoded = Json::parse(start, at_, nullptr, false);
    if (decoded.is_discarded()) {
      at_ = start;
      return fail("number out of range");
    }
    value = std::move(decoded);
    return true;
  }

  const char* const begin_;
  const char* at_;
  const char* const end_;
  std::string failure_;
  std::vector<std::pair<std::string, Json>> members_;
  std::vector<Json> elements_;
};

}  // namespace

std::optional<Json> tryParseJson(std::string_view text) {
  JsonReader reader(text);
  Json value;
  if (!reader.read(value)) return std::nullopt;
  return value;
}

Json parseJson(std::string_view text) {
  JsonReader reader(text);
  Json value;
  if (!reader.read(value)) throw platform::FormatError(reader.failure());
  return value;
}

}  // namespace vorn
