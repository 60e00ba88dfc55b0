#pragma once

#include <cstdint>

namespace vorn::platform {

// Tells whether a load is still the newest: take a token with next() when a
// load starts and apply its result only while isCurrent(token).
class Generation {
 public:
  using Token = std::uint64_t;

  Token next() { return ++current_; }
  bool isCurrent(Token token) const { return token == current_; }
  Token current() const { return current_; }

 private:
  Token current_ = 0;
};

}  // namespace vorn::platform
