#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include "platform/core/json.h"
#include <optional>
#include <string>
#include <utility>

#include "app/services/session/auth_session.h"

namespace vorn {

// How the player window reaches the main window's preference store. The
// player window holds no store of its own: every read starts from a snapshot
// of the main window's store and every write is carried there, where it takes
// its place on the main window's write queue.
class PreferenceRelay {
 public:
  virtual ~PreferenceRelay() = default;

  // Every key of the main window's store with its value, as a JSON object.
  // Reflects every write relayed before it.
  virtual QCoro::Task<vorn::Json> getMainPreferenceSnapshot() = 0;
  // The main window's answer to the write: false when the owner check refused it.
  virtual QCoro::Task<bool> setMainPreference(std::string key, vorn::Json value,
                                              std::optional<AuthSession> owner) = 0;
  virtual QCoro::Task<bool> removeMainPreference(std::string key,
                                                 std::optional<AuthSession> owner) = 0;
  // Waits for the relayed writes and reports a relay failure recorded since
  // the last flush.
  virtual QCoro::Task<void> flushPreferenceWrites() = 0;
};

// Tells every other window that the stored credentials changed, so that they
// reload their signed-in state from the store. Never fails.
class CredentialBroadcaster {
 public:
  virtual ~CredentialBroadcaster() = default;

  virtual QCoro::Task<void> broadcastAuthTokensChanged(std::optional<QString> accessToken,
                                                       std::optional<QString> refreshToken) = 0;
};

// Adapts any object that offers the relay's methods under the same names (the
// player-window service) to PreferenceRelay, without this header depending on
// its type. The service must outlive the adapter.
template <class Service>
class ForwardingPreferenceRelay final : public PreferenceRelay {
 public:
  explicit ForwardingPreferenceRelay(Service& service) : service_(service) {}

  QCoro::Task<vorn::Json> getMainPreferenceSnapshot() override {
    return service_.getMainPreferenceSnapshot();
  }
  QCoro::Task<bool> setMainPreference(std::string key, vorn::Json value,
                                      std::optional<AuthSession> owner) override {
    return service_.setMainPreference(std::move(key), std::move(value), std::move(owner));
  }
  QCoro::Task<bool> removeMainPreference(std::string key,
                                         std::optional<AuthSession> owner) override {
    return service_.removeMainPreference(std::move(key), std::move(owner));
  }
  QCoro::Task<void> flushPreferenceWrites() override { return service_.flushPreferenceWrites(); }

 private:
  Service& service_;
};

// The same for the credential broadcast.
template <class Service>
class ForwardingCredentialBroadcaster final : public CredentialBroadcaster {
 public:
  explicit ForwardingCredentialBroadcaster(Service& service) : service_(service) {}

  QCoro::Task<void> broadcastAuthTokensChanged(std::optional<QString> accessToken,
                                               std::optional<QString> refreshToken) override {
    return service_.broadcastAuthTokensChanged(std::move(accessToken), std::move(refreshToken));
  }

 private:
  Service& service_;
};

}  // namespace vorn
