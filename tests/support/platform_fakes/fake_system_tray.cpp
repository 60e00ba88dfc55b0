#include "support/platform_fakes/fake_system_tray.h"

namespace vorn::testing {

platform::SystemTrayFactory FakeTrays::factory() {
  return [this]() -> std::unique_ptr<platform::SystemTray> {
    auto tray = std::make_unique<FakeSystemTray>();
    trays_.emplace_back(tray.get());
    return tray;
  };
}

FakeSystemTray* FakeTrays::current() const { return trays_.empty() ? nullptr : trays_.back().data(); }

bool FakeTrays::isShown() const {
  const FakeSystemTray* tray = current();
  return tray && !tray->destroyed;
}

}  // namespace vorn::testing
