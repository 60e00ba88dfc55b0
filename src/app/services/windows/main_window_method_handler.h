#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <memory>
#include "platform/core/json.h"
#include <optional>
#include <string>

#include "app/services/session/auth_session.h"
#include "platform/windows/window_method_call.h"

namespace vorn {

class AuthService;
class DesktopPreferences;

// A history entry relayed by the player window, read from its "item" map.
struct RelayedHistoryEntry {
  QString videoId;  // "" when absent
  QString title;    // "" when absent
  std::optional<QString> poster;
  std::optional<QString> type;
  std::optional<QString> episodeTitle;
  std::optional<QString> sourceCode;
  // Whole numbers; none when the value does not read as one.
  std::optional<qint64> sourceIndex;
  std::optional<qint64> episodeIndex;
  std::optional<qint64> positionMs;
  std::optional<qint64> durationMs;

  static RelayedHistoryEntry fromItem(const vorn::Json& item);
  bool operator==(const RelayedHistoryEntry&) const = default;
};

// The main window's side of the window channel: checks the arguments of each
// call from the player window and hands it to the window's services. A method
// whose service is not given, and a method of any other name, fails with
// "未实现的主窗口方法: " and the method.
class MainWindowMethodHandler {
 public:
  // The services behind the calls; each is optional.
  struct Services {
    // The preference store: snapshot, and writes checked against an owner.
    std::function<QCoro::Task<vorn::Json>()> preferenceSnapshot;
    std::function<QCoro::Task<bool>(std::string key, vorn::Json value,
                                    std::optional<AuthSession> owner)>
        setPreference;
    std::function<QCoro::Task<bool>(std::string key, std::optional<AuthSession> owner)>
        removePreference;

    // The encryption session for the player window, made valid first; the
    // call's arguments may ask for a renewal.
    std::function<QCoro::Task<vorn::Json>(vorn::Json arguments)> encryptionSessionForPlayer;

    // The signed-in session: reload after another window changed the
    // credentials, and the owner check of relayed history changes.
    std::function<QCoro::Task<void>()> applySyncedTokens;
    std::function<QCoro::Task<void>()> reloadFromStorage;
    std::function<bool()> isLoggedIn;
    std::function<bool(const AuthSession& owner)> isSessionCurrent;
    // A diagnostic line with the window's fields added; never fails.
    std::function<void(QString message, vorn::Json fields)> diagnostic;

    // The local history.
    std::function<QCoro::Task<void>(RelayedHistoryEntry entry, AuthSession owner)> addToHistory;
    std::function<QCoro::Task<void>(QString videoId, AuthSession owner)> removeHistoryItem;
    std::function<QCoro::Task<void>(AuthSession owner)> clearHistory;

    // The pending uploads, whose list the main window alone writes: an item
    // from the player window (whether it was taken), and the start of an
    // upload, which the call does not wait for.
    std::function<QCoro::Task<bool>(vorn::Json item, AuthSession owner)> queueHistoryUpload;
    std::function<void(AuthSession owner)> startHistoryUpload;
  };

  explicit MainWindowMethodHandler(Services services);

  // The main window's preference store and signed-in session behind their
  // methods; the encryption session and the history are added by their
  // owners. Both must outlive the handler's calls.
  static Services servicesOf(DesktopPreferences& preferences, AuthService& auth);

  QCoro::Task<vorn::Json> handle(const platform::WindowMethodCall& call) const;

  // The handler to install with Engine::setWindowMethodHandler; it keeps its
  // own copy of the services.
  platform::WindowMethodHandler asWindowMethodHandler() const;

 private:
  std::shared_ptr<const Services> services_;
};

}  // namespace vorn
