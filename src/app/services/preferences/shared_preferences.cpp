#include "app/services/preferences/shared_preferences.h"

#include <utility>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/main_preference_store.h"
#include "platform/core/errors.h"

namespace vorn {

using Json = vorn::Json;

namespace {

const char* kindName(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      return "a text";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
      return "an integer";
    case Json::value_t::number_float:
      return "a real";
    case Json::value_t::array:
      return "a list";
    case Json::value_t::object:
      return "a map";
    case Json::value_t::null:
      return "null";
    default:
      return "another kind";
  }
}

[[noreturn]] void wrongKind(std::string_view key, const Json& value, const char* wanted) {
  throw platform::FormatError("preference \"" + std::string(key) + "\" holds " + kindName(value) +
                              ", not " + wanted);
}

Json toJsonList(const QStringList& texts) {
  Json list = Json::array();
  for (const QString& text : texts) list.push_back(text.toStdString());
  return list;
}

QCoro::Task<Json> takeSnapshot(DesktopPreferences& preferences) {
  const platform::AliveToken alive = preferences.aliveToken();
  Json snapshot = co_await preferences.fetchMainSnapshot();
  platform::requireAlive(alive, "the window's preferences are gone");
  if (!snapshot.is_object()) throw platform::StateError("主窗口偏好快照无效");
  co_return snapshot;
}

}  // namespace

QCoro::Task<SharedPreferences> SharedPreferences::getInstance(DesktopPreferences& preferences) {
  if (!preferences.playerWindowMode()) {
    co_return SharedPreferences(&preferences, preferences.store());
  }
  Json snapshot = co_await takeSnapshot(preferences);
  co_return SharedPreferences(&preferences, std::move(snapshot));
}

SharedPreferences::SharedPreferences(DesktopPreferences* preferences,
                                     std::shared_ptr<MainPreferenceStore> store)
    : preferences_(preferences), store_(std::move(store)) {
  if (preferences_) alive_ = preferences_->aliveToken();
}

SharedPreferences::SharedPreferences(DesktopPreferences* preferences, Json snapshot)
    : preferences_(preferences), snapshot_(std::move(snapshot)) {
  if (preferences_) alive_ = preferences_->aliveToken();
  if (!snapshot_->is_object()) snapshot_ = Json::object();
}

std::optional<Json> SharedPreferences::get(std::string_view key) const {
  if (snapshot_) {
    const auto found = snapshot_->find(key);
    if (found == snapshot_->end()) return std::nullopt;
    return *found;
  }
  if (!store_) return std::nullopt;
  return store_->get(key);
}

std::optional<QString> SharedPreferences::getString(std::string_view key) const {
  const std::optional<Json> value = get(key);
  if (!value) return std::nullopt;
  if (!value->is_string()) wrongKind(key, *value, "a text");
  return QString::fromStdString(value->get<std::string>());
}

std::optional<bool> SharedPreferences::getBool(std::string_view key) const {
  const std::optional<Json> value = get(key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) wrongKind(key, *value, "a boolean");
  return value->get<bool>();
}

std::optional<std::int64_t> SharedPreferences::getInt(std::string_view key) const {
  const std::optional<Json> value = get(key);
  if (!value) return std::nullopt;
  if (!value->is_number_integer()) wrongKind(key, *value, "an integer");
  return value->get<std::int64_t>();
}

std::optional<double> SharedPreferences::getDouble(std::string_view key) const {
  const std::optional<Json> value = get(key);
  if (!value) return std::nullopt;
  if (!value->is_number_float()) wrongKind(key, *value, "a real");
  return value->get<double>();
}

std::optional<QStringList> SharedPreferences::getStringList(std::string_view key) const {
  const std::optional<Json> value = get(key);
  if (!value) return std::nullopt;
  if (!value->is_array()) wrongKind(key, *value, "a list of texts");
  QStringList texts;
  for (const Json& element : *value) {
    if (!element.is_string()) wrongKind(key, element, "a text in a list");
    texts.push_back(QString::fromStdString(element.get<std::string>()));
  }
  return texts;
}

QCoro::Task<bool> SharedPreferences::setString(std::string key, QString value,
                                               std::optional<AuthSession> owner) {
  return write(std::move(key), Json(value.toStdString()), std::move(owner));
}

QCoro::Task<bool> SharedPreferences::setInt(std::string key, std::int64_t value,
                                            std::optional<AuthSession> owner) {
  return write(std::move(key), Json(value), std::move(owner));
}

QCoro::Task<bool> SharedPreferences::setStringList(std::string key, QStringList value,
                                                   std::optional<AuthSession> owner) {
  return write(std::move(key), toJsonList(value), std::move(owner));
}

QCoro::Task<bool> SharedPreferences::setBool(std::string key, bool value) {
  return write(std::move(key), Json(value), std::nullopt);
}

QCoro::Task<bool> SharedPreferences::setDouble(std::string key, double value) {
  return write(std::move(key), Json(value), std::nullopt);
}

QCoro::Task<bool> SharedPreferences::remove(std::string key, std::optional<AuthSession> owner) {
  DesktopPreferences& preferences = writer();
  const platform::AliveToken self = life_.token();
  const bool result = co_await preferences.remove(std::move(key), std::move(owner));
  // A dropped handle has nothing to refresh.
  if (self && snapshot_ && alive_) co_await reload();
  co_return result;
}

QCoro::Task<bool> SharedPreferences::write(std::string key, Json value,
                                           std::optional<AuthSession> owner) {
  DesktopPreferences& preferences = writer();
  const platform::AliveToken self = life_.token();
  const bool result = co_await preferences.set(std::move(key), std::move(value), std::move(owner));
  if (self && snapshot_ && alive_) co_await reload();
  co_return result;
}

QCoro::Task<void> SharedPreferences::reload() {
  if (!snapshot_) co_return;
  if (!alive_) throw platform::StateError("the window's preferences are gone");
  const platform::AliveToken self = life_.token();
  Json snapshot = co_await takeSnapshot(*preferences_);
  if (self) snapshot_ = std::move(snapshot);
}

DesktopPreferences& SharedPreferences::writer() const {
  if (!preferences_ || !alive_) throw platform::StateError("this preference view cannot write");
  return *preferences_;
}

}  // namespace vorn
