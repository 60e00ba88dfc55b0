#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include "platform/core/json.h"
#include <optional>
#include <string>
#include <string_view>

#include "app/services/session/auth_session.h"
#include "platform/async/alive_token.h"
#include "platform/async/lifetime_guard.h"

namespace vorn {

class DesktopPreferences;
class MainPreferenceStore;

// The program's preference facade: what every other part reads and writes
// the store through. A short-lived handle: take one where the store is needed.
//
// Main window: a view of the window's store; reads see its current content.
// Player window: a snapshot of the main window's store taken when the handle
// was made or last reloaded; its own writes go to the main window and are
// followed by a new snapshot, so the handle sees them.
//
// The typed getters give nothing for an absent key and fail with FormatError
// for a value of another kind (a text under a key read as a real, …).
class SharedPreferences {
 public:
  // Main window: a facade over the window's store (opened on first use).
  // Player window: a facade over a new snapshot of the main window's store.
  static QCoro::Task<SharedPreferences> getInstance(DesktopPreferences& preferences);

  // A facade over the main window's store. Without `preferences` it only reads.
  SharedPreferences(DesktopPreferences* preferences, std::shared_ptr<MainPreferenceStore> store);
  // A facade over a snapshot (a JSON object). Without `preferences` it only reads.
  SharedPreferences(DesktopPreferences* preferences, vorn::Json snapshot);

  bool holdsSnapshot() const { return snapshot_.has_value(); }

  // A copy of the stored value.
  std::optional<vorn::Json> get(std::string_view key) const;
  std::optional<QString> getString(std::string_view key) const;
  std::optional<bool> getBool(std::string_view key) const;
  std::optional<std::int64_t> getInt(std::string_view key) const;
  // Only a real: an integer under the key is a value of another kind.
  std::optional<double> getDouble(std::string_view key) const;
  std::optional<QStringList> getStringList(std::string_view key) const;

  // Each writes through DesktopPreferences::set or remove (see there for
  // results and failures) and, holding a snapshot, takes a new one before
  // giving the result. setBool and setDouble take no owner.
  QCoro::Task<bool> setString(std::string key, QString value,
                              std::optional<AuthSession> owner = {});
  QCoro::Task<bool> setInt(std::string key, std::int64_t value,
                           std::optional<AuthSession> owner = {});
  QCoro::Task<bool> setStringList(std::string key, QStringList value,
                                  std::optional<AuthSession> owner = {});
  QCoro::Task<bool> setBool(std::string key, bool value);
  QCoro::Task<bool> setDouble(std::string key, double value);
  QCoro::Task<bool> remove(std::string key, std::optional<AuthSession> owner = {});

  // Main window: nothing to re-read (the store in memory is always its last
  // completed write). Player window: takes a new snapshot.
  QCoro::Task<void> reload();

 private:
  // A guard of this handle's own: a copy gets a new one, and an assignment
  // ends the tokens of the content it replaces.
  class OwnLife {
   public:
    OwnLife() = default;
    OwnLife(const OwnLife&) {}
    OwnLife& operator=(const OwnLife&) {
      guard_.emplace();
      return *this;
    }
    platform::AliveToken token() const { return guard_->token(); }

   private:
    std::optional<platform::LifetimeGuard> guard_{std::in_place};
  };

  QCoro::Task<bool> write(std::string key, vorn::Json value, std::optional<AuthSession> owner);
  DesktopPreferences& writer() const;

  DesktopPreferences* preferences_;
  platform::AliveToken alive_;
  std::shared_ptr<MainPreferenceStore> store_;
  std::optional<vorn::Json> snapshot_;
  // Last member. The handle is a value its holder may drop while one of its
  // writes waits; after each wait its coroutines touch it only while this lives.
  OwnLife life_;
};

}  // namespace vorn
