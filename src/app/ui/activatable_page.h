#pragma once

namespace vorn {

// A page that wants to know whether it is the one shown: pages laid aside
// pause their animations and players.
class ActivatablePage {
 public:
  virtual ~ActivatablePage() = default;
  virtual void setPageActive(bool active) = 0;
};

}  // namespace vorn
