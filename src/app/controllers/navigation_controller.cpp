#include "app/controllers/navigation_controller.h"

namespace vorn {

NavigationController::NavigationController(QObject* parent) : QObject(parent) {}

void NavigationController::syncIndex(int index) {
  if (index_ == index) return;
  index_ = index;
  emit indexChanged(index_);
}

void NavigationController::switchTo() { syncIndex(2); }

}  // namespace vorn
