#pragma once

#include <memory>

#include "platform/async/alive_token.h"

namespace vorn::platform {

// Owned by an object whose coroutines must stop touching it once it is gone.
// Its tokens stop being alive when the guard is destroyed or end() is called
// (for an owner that is closed or disposed before it is destroyed).
//
// Declare the guard as the owner's LAST member: members are destroyed in
// reverse order, so the tokens die before any other member, and before the
// QObject/QWidget base destroys the children (which may resume a waiting
// coroutine).
class LifetimeGuard {
 public:
  LifetimeGuard() = default;
  ~LifetimeGuard() = default;

  LifetimeGuard(const LifetimeGuard&) = delete;
  LifetimeGuard& operator=(const LifetimeGuard&) = delete;

  AliveToken token() const { return AliveToken(std::weak_ptr<const void>(life_)); }

  // Ends every token now, for good.
  void end() { life_.reset(); }

  bool ended() const { return life_ == nullptr; }

 private:
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

}  // namespace vorn::platform
