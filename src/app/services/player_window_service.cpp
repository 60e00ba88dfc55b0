#include "app/services/player_window_service.h"

#include "platform/core/errors.h"

namespace vorn {

// The window channel is not wired yet: every relay reports that the main
// window is unavailable, and broadcasts reach nobody.

PlayerWindowService::PlayerWindowService(platform::Engine* engine, DiagnosticLogService& log,
                                         QObject* parent)
    : QObject(parent), engine_(engine), log_(log) {}

PlayerWindowService::~PlayerWindowService() = default;

QCoro::Task<nlohmann::ordered_json> PlayerWindowService::getMainPreferenceSnapshot() {
  throw platform::StateError("主窗口不可用");
  co_return nlohmann::ordered_json::object();
}

QCoro::Task<bool> PlayerWindowService::setMainPreference(std::string, nlohmann::ordered_json,
                                                         std::optional<AuthSession>) {
  throw platform::StateError("主窗口不可用");
  co_return false;
}

QCoro::Task<bool> PlayerWindowService::removeMainPreference(std::string,
                                                            std::optional<AuthSession>) {
  throw platform::StateError("主窗口不可用");
  co_return false;
}

QCoro::Task<void> PlayerWindowService::flushPreferenceWrites() { co_return; }

QCoro::Task<nlohmann::ordered_json> PlayerWindowService::getMainEncryptionSession() {
  throw platform::StateError("主窗口不可用，无法获取加密会话");
  co_return nlohmann::ordered_json::object();
}

QCoro::Task<void> PlayerWindowService::broadcastAuthTokensChanged(std::optional<QString>,
                                                                  std::optional<QString>) {
  co_return;
}

}  // namespace vorn
