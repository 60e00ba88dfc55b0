#include "app/services/preferences/boss_key_service.h"

#include <string>
#include <utility>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"

namespace vorn {

using Json = vorn::Json;

namespace {
constexpr const char* kBossKeyKey = "desktop_boss_key";
}  // namespace

BossKeyService::BossKeyService(DesktopPreferences& preferences, platform::MethodChannel* channel)
    : preferences_(preferences), channel_(channel) {}

QCoro::Task<void> BossKeyService::configure(Json modifiers, Json virtualKey) {
  if (!channel_) {
    throw platform::NotImplementedError(std::string("channel ") + kChannelName +
                                        " is not open in this window");
  }
  Json arguments = Json::object();
  arguments["modifiers"] = std::move(modifiers);
  arguments["virtualKey"] = std::move(virtualKey);
  std::string method = "setHotkey";
  co_await channel_->invokeHost(std::move(method), std::move(arguments));
}

QCoro::Task<std::optional<Json>> BossKeyService::load() {
  const SharedPreferences store = co_await SharedPreferences::getInstance(preferences_);
  const std::optional<QString> stored = store.getString(kBossKeyKey);
  if (!stored) co_return std::nullopt;
  std::optional<Json> decoded = tryParseJson(stored->toStdString());
  if (!decoded || !decoded->is_object()) co_return std::nullopt;
  co_return decoded;
}

QCoro::Task<void> BossKeyService::save(Json shortcut) {
  SharedPreferences store = co_await SharedPreferences::getInstance(preferences_);
  std::string key = kBossKeyKey;
  const QString text = QString::fromStdString(shortcut.dump());
  co_await store.setString(std::move(key), text);
}

}  // namespace vorn
