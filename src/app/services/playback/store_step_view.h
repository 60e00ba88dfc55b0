#pragma once

#include <memory>

#include "app/services/preferences/main_preference_store.h"
#include "app/services/preferences/shared_preferences.h"

namespace vorn {

// A read-only facade over the main window's store inside one of its queued
// steps (DesktopPreferences::update), for the owner checks that take one.
inline SharedPreferences storeStepView(MainPreferenceStore& store) {
  return SharedPreferences(nullptr,
                           std::shared_ptr<MainPreferenceStore>(std::shared_ptr<void>(), &store));
}

}  // namespace vorn
