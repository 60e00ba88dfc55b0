#pragma once

#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

#include <qcoro/qcorotask.h>

#include "app/services/auth_session.h"

namespace vorn::platform {
class Engine;
}

namespace vorn {

class DiagnosticLogService;

// Every call between the main window and the player window goes through this
// service: the player window's preference and history relays, the encryption
// session copy, credential broadcasts, and the main window's control of the
// player window. One per window.
class PlayerWindowService : public QObject {
  Q_OBJECT

 public:
  PlayerWindowService(platform::Engine* engine, DiagnosticLogService& log,
                      QObject* parent = nullptr);
  ~PlayerWindowService() override;

  // Player window: preference relay to the main window's store.
  QCoro::Task<nlohmann::ordered_json> getMainPreferenceSnapshot();
  QCoro::Task<bool> setMainPreference(std::string key, nlohmann::ordered_json value,
                                      std::optional<AuthSession> owner = {});
  QCoro::Task<bool> removeMainPreference(std::string key, std::optional<AuthSession> owner = {});
  QCoro::Task<void> flushPreferenceWrites();

  // Player window: the main window's encryption session
  // {"aesKey", "hmacKey", "expiresAt"}.
  QCoro::Task<nlohmann::ordered_json> getMainEncryptionSession();

  // Either window: tells every other window that the stored credentials
  // changed. Queued; never fails; callers need not wait for it.
  QCoro::Task<void> broadcastAuthTokensChanged(std::optional<QString> accessToken,
                                               std::optional<QString> refreshToken);

 private:
  platform::Engine* engine_;
  DiagnosticLogService& log_;
};

}  // namespace vorn
