#include "platform/core/json_parse.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

// Builds the value from nlohmann's parse events (the same value its own
// builder makes) and stops at the first container past the depth limit.
class DepthLimitedBuilder {
 public:
  bool null() { return add(nullptr); }
  bool boolean(bool value) { return add(value); }
  bool number_integer(Json::number_integer_t value) { return add(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return add(value); }
  bool number_float(Json::number_float_t value, const Json::string_t&) { return add(value); }
  // The lexer's buffer is cleared before its next token, so its text may be taken.
  bool string(Json::string_t& value) { return add(std::move(value)); }
  bool binary(Json::binary_t& value) { return add(std::move(value)); }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool key(Json::string_t& name) {
    member_ = &open_.back()->get_ref<Json::object_t&>()[std::move(name)];
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_array() { return close(); }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) {
    failure_ = error.what();
    return false;
  }

  Json takeValue() { return std::move(root_); }
  const std::string& failure() const { return failure_; }

 private:
  // Where the next value goes: the root, the end of the open array, or the
  // member whose key came last.
  template <class Value>
  Json* add(Value&& value) {
    if (open_.empty()) {
      root_ = Json(std::forward<Value>(value));
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      auto& elements = container.get_ref<Json::array_t&>();
      elements.emplace_back(std::forward<Value>(value));
      return &elements.back();
    }
    *member_ = Json(std::forward<Value>(value));
    return member_;
  }

  bool open(Json::value_t kind) {
    if (open_.size() >= kMaxJsonDepth) {
      failure_ = "JSON nests deeper than " + std::to_string(kMaxJsonDepth) + " levels";
      return false;
    }
    open_.push_back(add(kind));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> open_;
  Json* member_ = nullptr;
  std::string failure_;
};

}  // namespace

std::optional<Json> tryParseJson(std::string_view text) {
  DepthLimitedBuilder builder;
  if (!Json::sax_parse(text, &builder)) return std::nullopt;
  return builder.takeValue();
}

Json parseJson(std::string_view text) {
  DepthLimitedBuilder builder;
  if (!Json::sax_parse(text, &builder)) throw platform::FormatError(builder.failure());
  return builder.takeValue();
}

}  // namespace vorn
