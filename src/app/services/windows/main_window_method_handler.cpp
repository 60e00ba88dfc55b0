#include "app/services/windows/main_window_method_handler.h"

#include "app/services/session/auth_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/windows/player_window_service.h"
#include "platform/core/errors.h"

namespace vorn {

using Json = vorn::Json;
using platform::InvalidArgumentError;
using Services = MainWindowMethodHandler::Services;

namespace {

std::optional<QString> itemTextOf(const Json& item, const char* key) {
  const auto value = item.find(key);
  if (value == item.end() || value->is_null()) return std::nullopt;
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  return QString::fromStdString(value->dump());
}

std::optional<qint64> wholeNumberOf(const Json& item, const char* key) {
  const auto text = itemTextOf(item, key);
  if (!text) return std::nullopt;
  bool ok = false;
  const qint64 number = text->trimmed().toLongLong(&ok);
  return ok ? std::optional<qint64>(number) : std::nullopt;
}

bool isNonEmptyText(const Json& arguments, const char* key) {
  const auto value = arguments.find(key);
  return value != arguments.end() && value->is_string() && !value->get<std::string>().empty();
}

AuthSession ownerFrom(const Json& arguments) {
  return {QString::fromStdString(arguments["account"].get<std::string>()),
          QString::fromStdString(arguments["sessionId"].get<std::string>())};
}

template <class Callback>
const Callback& require(const Callback& callback, const std::string& method) {
  if (!callback) throw PlayerWindowService::mainWindowMethodNotImplemented(method);
  return callback;
}

// {"key"} with an optional owner: an "account" entry needs both "account"
// and "sessionId" as non-empty texts; without it the write has no owner.
std::string preferenceKey(const Json& arguments) {
  if (!arguments.is_object() || !arguments.contains("key") || !arguments["key"].is_string()) {
    throw InvalidArgumentError("偏好 IPC 参数无效");
  }
  return arguments["key"].get<std::string>();
}

std::optional<AuthSession> preferenceOwner(const Json& arguments) {
  if (!arguments.contains("account")) return std::nullopt;
  if (!isNonEmptyText(arguments, "account") || !isNonEmptyText(arguments, "sessionId")) {
    throw InvalidArgumentError("偏好 IPC 会话无效");
  }
  return ownerFrom(arguments);
}

// The owner of a history call; every history call needs one.
AuthSession historyOwner(const Json& arguments) {
  if (!arguments.is_object() || !isNonEmptyText(arguments, "account") ||
      !isNonEmptyText(arguments, "sessionId")) {
    throw InvalidArgumentError("历史记录 IPC 会话无效");
  }
  return ownerFrom(arguments);
}

QCoro::Task<Json> setPreference(std::shared_ptr<const Services> services, Json arguments) {
  const auto& set = require(services->setPreference, window_method::kMainPreferenceSet);
  std::string key = preferenceKey(arguments);
  auto owner = preferenceOwner(arguments);
  if (!arguments.contains("value") || arguments["value"].is_null()) {
    throw InvalidArgumentError("main_preference_set needs a value");
  }
  co_return co_await set(std::move(key), arguments["value"], std::move(owner));
}

QCoro::Task<Json> removePreference(std::shared_ptr<const Services> services, Json arguments) {
  const auto& remove = require(services->removePreference, window_method::kMainPreferenceRemove);
  std::string key = preferenceKey(arguments);
  auto owner = preferenceOwner(arguments);
  co_return co_await remove(std::move(key), std::move(owner));
}

// JSON literals are built outside coroutines: GCC 12 cannot keep braced lists
// of string literals in a coroutine frame.
Json methodFields(const std::string& method) { return Json{{"method", method}}; }

Json reloadedFields(const std::string& method, bool loggedIn) {
  return Json{{"method", method}, {"loggedIn", loggedIn}};
}

QCoro::Task<Json> reloadSession(std::shared_ptr<const Services> services, Json arguments) {
  const std::string method = window_method::kAuthTokensChanged;
  const bool hasTokens = arguments.is_object() && arguments.contains("accessToken") &&
                         arguments.contains("refreshToken");
  const auto& reload = hasTokens ? require(services->applySyncedTokens, method)
                                 : require(services->reloadFromStorage, method);
  if (services->diagnostic) services->diagnostic("主窗口收到认证状态IPC", methodFields(method));
  co_await reload();
  if (services->diagnostic) {
    const bool loggedIn = services->isLoggedIn && services->isLoggedIn();
    services->diagnostic("主窗口认证状态IPC处理完成", reloadedFields(method, loggedIn));
  }
  co_return Json();
}

QCoro::Task<Json> changeHistory(std::shared_ptr<const Services> services, std::string method,
                                Json arguments) {
  const auto& isCurrent = require(services->isSessionCurrent, method);
  const AuthSession owner = historyOwner(arguments);
  // Work the player window started for a session that has since ended is
  // dropped, successfully.
  if (!isCurrent(owner)) {
    co_return method == window_method::kHistoryUploadItem ? Json(false) : Json();
  }
  if (method == window_method::kHistoryUploadItem) {
    const auto& queue = require(services->queueHistoryUpload, method);
    const auto item = arguments.find("item");
    if (item == arguments.end() || !item->is_object()) co_return Json(false);
    const bool queued = co_await queue(*item, owner);
    co_return Json(queued);
  }
  if (method == window_method::kHistoryUpload) {
    require(services->startHistoryUpload, method)(owner);
    co_return Json();
  }
  if (method == window_method::kHistoryItem) {
    const auto& add = require(services->addToHistory, method);
    const auto item = arguments.find("item");
    if (item == arguments.end() || !item->is_object()) co_return Json();
    co_await add(RelayedHistoryEntry::fromItem(*item), owner);
  } else if (method == window_method::kHistoryRemove) {
    const auto& remove = require(services->removeHistoryItem, method);
    const auto videoId = itemTextOf(arguments, "videoId");
    if (!videoId || videoId->isEmpty()) throw InvalidArgumentError("视频 ID 无效");
    co_await remove(*videoId, owner);
  } else {
    co_await require(services->clearHistory, method)(owner);
  }
  co_return Json();
}

QCoro::Task<Json> callFor(const std::function<QCoro::Task<Json>()>& service,
                          const std::string& method) {
  co_return co_await require(service, method)();
}

// A service of the window with the token that tells whether it still exists.
template <class Service>
struct ServiceRef {
  Service* service;
  platform::AliveToken token;
  const char* goneText;

  bool alive() const { return token.alive(); }
  // Fails with StateError once the service is gone.
  Service& get() const {
    if (!alive()) throw platform::StateError(goneText);
    return *service;
  }
};

QCoro::Task<Json> dispatch(std::shared_ptr<const Services> services, std::string method,
                           Json arguments) {
  namespace m = window_method;
  if (method == m::kMainPreferenceSnapshot) {
    co_return co_await callFor(services->preferenceSnapshot, method);
  }
  if (method == m::kMainPreferenceSet) co_return co_await setPreference(services, arguments);
  if (method == m::kMainPreferenceRemove) {
    co_return co_await removePreference(services, arguments);
  }
  if (method == m::kGetEncryptionSession) {
    co_return co_await require(services->encryptionSessionForPlayer, method)(std::move(arguments));
  }
  if (method == m::kAuthTokensChanged) co_return co_await reloadSession(services, arguments);
  if (method == m::kHistoryItem || method == m::kHistoryRemove || method == m::kHistoryClear ||
      method == m::kHistoryUploadItem || method == m::kHistoryUpload) {
    co_return co_await changeHistory(services, method, arguments);
  }
  throw PlayerWindowService::mainWindowMethodNotImplemented(method);
}

}  // namespace

RelayedHistoryEntry RelayedHistoryEntry::fromItem(const Json& item) {
  RelayedHistoryEntry entry;
  if (!item.is_object()) return entry;
  entry.videoId = itemTextOf(item, "videoId").value_or(QString());
  entry.title = itemTextOf(item, "title").value_or(QString());
  entry.poster = itemTextOf(item, "poster");
  entry.type = itemTextOf(item, "type");
  entry.episodeTitle = itemTextOf(item, "episodeTitle");
  entry.sourceCode = itemTextOf(item, "sourceCode");
  entry.sourceIndex = wholeNumberOf(item, "sourceIndex");
  entry.episodeIndex = wholeNumberOf(item, "episodeIndex");
  entry.positionMs = wholeNumberOf(item, "positionMs");
  entry.durationMs = wholeNumberOf(item, "durationMs");
  return entry;
}

MainWindowMethodHandler::MainWindowMethodHandler(Services services)
    : services_(std::make_shared<const Services>(std::move(services))) {}

Services MainWindowMethodHandler::servicesOf(DesktopPreferences& preferences, AuthService& auth) {
  // A call may reach the handler, or resume in it, after the window's
  // services are gone: each use checks their tokens first. The session's
  // token is its QObject's, which ends once nothing of it is left to touch.
  const ServiceRef<DesktopPreferences> store{&preferences, preferences.aliveToken(),
                                             "the window's preferences are gone"};
  const ServiceRef<AuthService> session{&auth, platform::AliveToken(&auth),
                                        "the window's session is gone"};
  Services services;
  services.preferenceSnapshot = [store] { return store.get().snapshot(); };
  services.setPreference = [store](std::string key, Json value, std::optional<AuthSession> owner) {
    return store.get().set(std::move(key), std::move(value), std::move(owner));
  };
  services.removePreference = [store](std::string key, std::optional<AuthSession> owner) {
    return store.get().remove(std::move(key), std::move(owner));
  };
  services.applySyncedTokens = [session] { return session.get().applySyncedTokens(); };
  services.reloadFromStorage = [session] { return session.get().reloadFromStorage(); };
  services.isLoggedIn = [session] { return session.alive() && session.get().isLoggedIn(); };
  services.isSessionCurrent = [session](const AuthSession& owner) {
    return session.alive() && session.get().isSessionCurrent(owner);
  };
  services.diagnostic = [session](QString message, Json fields) {
    if (session.alive()) session.get().diagnostic(message, std::move(fields));
  };
  return services;
}

QCoro::Task<Json> MainWindowMethodHandler::handle(const platform::WindowMethodCall& call) const {
  return dispatch(services_, call.method, call.arguments);
}

platform::WindowMethodHandler MainWindowMethodHandler::asWindowMethodHandler() const {
  return [services = services_](const platform::WindowMethodCall& call) {
    return dispatch(services, call.method, call.arguments);
  };
}

}  // namespace vorn
