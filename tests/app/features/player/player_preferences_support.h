// A player window's preferences over a store held in memory, recording every
// write, able to fail one key and to hold the writes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/preference_relay.h"
#include "platform/async/completion.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn::testing {

class RecordingPreferenceRelay final : public PreferenceRelay {
 public:
  QCoro::Task<vorn::Json> getMainPreferenceSnapshot() override { co_return vorn::Json(store); }

  QCoro::Task<bool> setMainPreference(std::string key, vorn::Json value,
                                      std::optional<AuthSession>) override {
    if (writesHeld) {
      const platform::Completion<void> held = *writesHeld;
      co_await held;
    }
    writes.push_back(key);
    if (failKey && *failKey == key) throw platform::StateError("偏好保存失败");
    store[key] = std::move(value);
    co_return true;
  }

  QCoro::Task<bool> removeMainPreference(std::string key, std::optional<AuthSession>) override {
    writes.push_back("-" + key);
    if (failKey && *failKey == key) throw platform::StateError("偏好删除失败");
    store.erase(key);
    co_return true;
  }

  QCoro::Task<void> flushPreferenceWrites() override { co_return; }

  vorn::Json store = vorn::Json::object();
  // "key" for a write, "-key" for a removal, in order.
  std::vector<std::string> writes;
  std::optional<std::string> failKey;
  // While set, writes wait until it completes, as writes the main window has not answered yet.
  std::optional<platform::Completion<void>> writesHeld;
};

// The relay and the player window's preferences over it.
struct PlayerPreferencesFixture {
  RecordingPreferenceRelay relay;
  DesktopPreferences preferences{relay};
};

}  // namespace vorn::testing
