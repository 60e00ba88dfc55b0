#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <chrono>
#include <functional>
#include "platform/core/json.h"
#include <optional>

#include "platform/async/lifetime_guard.h"
#include "platform/async/single_flight.h"

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class NativeCrypto;

// Decides when the window needs session keys and gets them: the main window
// runs the key exchange with the service, the player window copies the main
// window's session over the window channel. At most one acquisition runs at a
// time; concurrent callers join it. One per window.
//
// Key renewal in the player window (performKeyExchange) asks the main window
// to renew: the service may have lost the keys both windows hold, and a plain
// copy would bring the same keys back. The request names the keys it found
// stale by their fingerprint, so a main window that has renewed since answers
// with its new keys instead of exchanging again.
class EncryptionService {
 public:
  // The device id (created on first use).
  using DeviceIdSource = std::function<QCoro::Task<QString>()>;
  // The main window's answer to "get_encryption_session" with these
  // arguments (renewalArguments or null): {"aesKey", "hmacKey", "expiresAt"}.
  using MainSessionSource = std::function<QCoro::Task<vorn::Json>(vorn::Json arguments)>;
  // Waits between exchange attempts.
  using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

  struct Dependencies {
    // The window's shared API client, with its base URL set; must outlive this service.
    platform::HttpClient* client = nullptr;
    DeviceIdSource deviceId;
    MainSessionSource mainSession;
    Delay delay;  // empty: platform::delay
  };

  static constexpr int kExchangeAttempts = 3;

  // The arguments of "get_encryption_session" that ask for a renewal of the
  // session whose AES key has this fingerprint (keyFingerprint):
  // {"renew": true, "staleKeyFingerprint": fingerprint}.
  static vorn::Json renewalArguments(const QString& staleKeyFingerprint);
  // What names a session across the window channel without giving its keys:
  // the fingerprint of its AES key's Base64 text.
  static QString keyFingerprint(const QString& aesKey);

  // `crypto` holds the window's session and must outlive this service.
  EncryptionService(NativeCrypto& crypto, Dependencies dependencies);
  ~EncryptionService();
  EncryptionService(const EncryptionService&) = delete;
  EncryptionService& operator=(const EncryptionService&) = delete;

  // Set once at start-up from the window role: true in the player window.
  bool playerWindowMode() const { return playerWindowMode_; }
  void setPlayerWindowMode(bool playerWindow) { playerWindowMode_ = playerWindow; }

  // Main window: returns at once with a valid session, else exchanges.
  // Player window: always fetches a fresh copy of the main window's session.
  QCoro::Task<void> ensureValidKeys();
  // Main window, for the player window's "get_encryption_session": makes the
  // keys valid, then gives {"aesKey", "hmacKey", "expiresAt" (ms since 1970)}.
  // With renewalArguments naming the current session, exchanges anew first.
  // Fails with "E004: 没有有效会话密钥" or, for a session without expiry,
  // "加密会话已过期".
  QCoro::Task<vorn::Json> currentSessionForPlayer(vorn::Json arguments = nullptr);
  void clearKeys();
  // Main window: runs an acquisition, joining a running one. Player window:
  // asks the main window to renew the session of the last copy, unless a
  // copy under way brings other keys.
  QCoro::Task<void> performKeyExchange();

  NativeCrypto& nativeCrypto() { return crypto_; }

 private:
  QCoro::Task<void> acquire();
  QCoro::Task<void> doKeyExchange();
  QCoro::Task<void> loadPlayerSession(vorn::Json arguments);
  QCoro::Task<void> renewPlayerSession();
  bool namesCurrentSession(const vorn::Json& arguments) const;
  QCoro::Task<std::optional<QString>> fetchChallenge(QString deviceId);

  NativeCrypto& crypto_;
  Dependencies dependencies_;
  bool playerWindowMode_ = false;
  // Player window: the fingerprint of the last copy installed.
  QString copiedKeyFingerprint_;
  platform::SingleFlight<void> acquisition_;
  platform::LifetimeGuard lifetime_;  // last: its tokens die first
};

}  // namespace vorn
