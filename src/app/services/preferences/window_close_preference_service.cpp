#include "app/services/preferences/window_close_preference_service.h"

#include <QString>
#include <string>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"

namespace vorn {

namespace {
constexpr const char* kCloseActionKey = "desktop_window_close_action";
const QString kMinimizeToTray = QStringLiteral("minimize_to_tray");
const QString kExitApplication = QStringLiteral("exit_application");
}  // namespace

WindowClosePreferenceService::WindowClosePreferenceService(DesktopPreferences& preferences)
    : preferences_(preferences) {}

QCoro::Task<WindowClosePreference> WindowClosePreferenceService::load() {
  const SharedPreferences store = co_await SharedPreferences::getInstance(preferences_);
  const std::optional<QString> stored = store.getString(kCloseActionKey);
  if (stored == kMinimizeToTray) co_return WindowClosePreference::minimizeToTray;
  if (stored == kExitApplication) co_return WindowClosePreference::exitApplication;
  co_return WindowClosePreference::askEveryTime;
}

QCoro::Task<void> WindowClosePreferenceService::save(WindowClosePreference preference) {
  SharedPreferences store = co_await SharedPreferences::getInstance(preferences_);
  std::string key = kCloseActionKey;
  switch (preference) {
    case WindowClosePreference::askEveryTime:
      co_await store.remove(std::move(key));
      break;
    case WindowClosePreference::minimizeToTray:
      co_await store.setString(std::move(key), kMinimizeToTray);
      break;
    case WindowClosePreference::exitApplication:
      co_await store.setString(std::move(key), kExitApplication);
      break;
  }
}

}  // namespace vorn
