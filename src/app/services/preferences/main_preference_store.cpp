#include "app/services/preferences/main_preference_store.h"

#include <utility>

#include "platform/core/errors.h"

namespace vorn {

using Json = vorn::Json;

MainPreferenceStore::MainPreferenceStore(QString path) : file_(std::move(path)) {
  const platform::PreferenceFileLoad loaded = file_.load();
  if (loaded.corrupt()) {
    throw platform::Error(
        QStringLiteral("cannot open the preference store %1: %2").arg(file_.path(), loaded.detail));
  }
}

std::optional<Json> MainPreferenceStore::get(std::string_view key) const { return file_.get(key); }

Json MainPreferenceStore::snapshot() const { return file_.snapshot(); }

bool MainPreferenceStore::isStorableValue(const Json& value) {
  if (value.is_string() || value.is_boolean() || value.is_number()) return true;
  if (!value.is_array()) return false;
  for (const Json& element : value) {
    if (!element.is_string()) return false;
  }
  return true;
}

void MainPreferenceStore::set(const std::string& key, Json value) {
  if (!isStorableValue(value)) throw platform::InvalidArgumentError("偏好值类型无效");
  std::optional<Json> previous = file_.get(key);
  // Refuses values JSON cannot hold (a non-finite real, text that is not UTF-8).
  file_.set(key, std::move(value));
  try {
    file_.write();
  } catch (const platform::Error&) {
    if (previous) {
      file_.set(key, std::move(*previous));
    } else {
      file_.remove(key);
    }
    throw platform::StateError("偏好保存失败");
  }
}

void MainPreferenceStore::remove(std::string_view key) {
  std::optional<Json> previous = file_.get(key);
  if (!previous) return;
  file_.remove(key);
  try {
    file_.write();
  } catch (const platform::Error&) {
    file_.set(std::string(key), std::move(*previous));
    throw platform::StateError("偏好删除失败");
  }
}

}  // namespace vorn
