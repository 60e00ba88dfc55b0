#include "app/services/windows/player_window_service.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <cmath>
#include <vector>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/log/diagnostic_log_service.h"
#include "platform/async/completion.h"
#include "platform/async/delay.h"
#include "platform/core/json_parse.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_controller.h"
#include "platform/windows/window_registry.h"

namespace vorn {

using namespace std::chrono_literals;
using Json = vorn::Json;
using platform::StateError;
using platform::WindowRegistry;

// What the service's coroutines keep: they run on after a wait, when the
// service (and its window) may be gone.
struct PlayerWindowService::State {
  int ownWindowId = -1;
  // How long an open waits for a closing player window to end.
  std::chrono::milliseconds closingWindowLimit = 20s;
  QPointer<platform::Engine> engine;
  DiagnosticLogService* log = nullptr;  // cleared when the service is destroyed
};

namespace {

using PlayerState = PlayerWindowService::State;

// Limits of one try, by method.
constexpr auto kDefaultLimit = 5s;
constexpr auto kEncryptionSessionLimit = 10s;
constexpr auto kShowLimit = 3s;
constexpr auto kPlaybackControlLimit = 15s;
constexpr int kTriesWithRetry = 5;
constexpr const char* kPlayerWindowClosingText = "播放窗口正在关闭";

const char* const kVideoIdKeys[] = {"vod_id", "id",    "vodId",    "videoId", "video_id",
                                    "vid",    "vodID", "movie_id", "item_id", "content_id"};

WindowRegistry& registry() { return WindowRegistry::instance(); }

// The text form of a JSON value as the other window's code would print it;
// nothing for null.
std::optional<QString> textFormOf(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

// The window list is the registry's own, answered at once, so the lookup
// cannot overrun its time limit.
std::optional<int> findPlayerWindow() {
  for (const auto& window : registry().windows()) {
    if (PlayerWindowService::isPlayerWindow(window.launchText)) return window.id;
  }
  return std::nullopt;
}

std::optional<int> findMainWindow() {
  for (const auto& window : registry().windows()) {
    if (!PlayerWindowService::isPlayerWindow(window.launchText)) return window.id;
  }
  return std::nullopt;
}

int requireMainWindow(const char* unavailableText) {
  const auto main = findMainWindow();
  if (!main) throw StateError(unavailableText);
  return *main;
}

QCoro::Task<Json> invokeOnce(int from, int to, std::string method, Json arguments,
                             std::chrono::milliseconds limit) {
  co_return co_await registry().invoke(from, to, std::move(method), std::move(arguments), limit);
}

// Calls the method with up to 5 tries when `retry` is set, waiting
// 100 + 75 x n ms after failed try n; the last try's failure is raised.
QCoro::Task<Json> invokeWithRetry(int from, int to, std::string method, Json arguments, bool retry,
                                  std::chrono::milliseconds limit) {
  const int tries = retry ? kTriesWithRetry : 1;
  for (int attempt = 0;; ++attempt) {
    std::exception_ptr failure;
    try {
      co_return co_await registry().invoke(from, to, method, arguments, limit);
    } catch (...) {
      failure = std::current_exception();
    }
    // A closing window will not answer otherwise: no point in trying again.
    if (attempt + 1 >= tries || PlayerWindowService::isPlayerWindowClosing(failure)) {
      std::rethrow_exception(failure);
    }
    co_await platform::delay(std::chrono::milliseconds(100 + 75 * attempt));
  }
}

QCoro::Task<bool> relayPreference(int from, std::string method, Json arguments) {
  const int main = requireMainWindow("主窗口不可用");
  const Json reply =
      co_await invokeOnce(from, main, std::move(method), std::move(arguments), kDefaultLimit);
  co_return reply.is_boolean() && reply.get<bool>();
}

QCoro::Task<void> relayHistory(int from, std::string method, Json arguments) {
  const int main = requireMainWindow("主窗口不可用");
  co_await invokeWithRetry(from, main, std::move(method), std::move(arguments), true,
                           kDefaultLimit);
}

// A history call whose answer is a flag; anything else counts as false.
QCoro::Task<bool> relayHistoryFlag(int from, std::string method, Json arguments) {
  const int main = requireMainWindow("主窗口不可用");
  const Json reply = co_await invokeWithRetry(from, main, std::move(method), std::move(arguments),
                                              true, kDefaultLimit);
  co_return reply.is_boolean() && reply.get<bool>();
}

void writeInfo(const PlayerState& state, const char* message, Json fields) {
  if (state.log) state.log->info(QString::fromUtf8(message), std::move(fields));
}

void writeWarning(const PlayerState& state, const char* message, Json fields) {
  if (state.log) state.log->warning(QString::fromUtf8(message), std::move(fields));
}

bool isTimeout(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::TimeoutError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The fields of the broadcast's lines. JSON literals are built outside
// coroutines: GCC 12 cannot keep braced lists of string literals in a
// coroutine frame.
Json startFields(int own, int targetCount) {
  return Json{{"senderWindowId", own}, {"targetCount", targetCount}};
}

Json callFields(int own, int target, const std::exception_ptr& failure, qint64 elapsedMs) {
  Json fields = {{"senderWindowId", own},
                 {"targetWindowId", target},
                 {"method", window_method::kAuthTokensChanged},
                 {"success", !failure}};
  if (!failure) {
    fields["elapsedMs"] = elapsedMs;
  } else {
    fields["timeout"] = isTimeout(failure);
    fields["exceptionType"] = failureTypeName(failure).toStdString();
  }
  return fields;
}

Json endFields(int own, qint64 elapsedMs) {
  return Json{{"senderWindowId", own}, {"elapsedMs", elapsedMs}};
}

Json failureFields(const std::exception_ptr& failure, qint64 elapsedMs) {
  return Json{{"exceptionType", failureTypeName(failure).toStdString()}, {"elapsedMs", elapsedMs}};
}

QCoro::Task<void> announceCredentialChange(std::shared_ptr<PlayerState> state, Json arguments) {
  QElapsedTimer sinceStart;
  sinceStart.start();
  const int own = state->ownWindowId;
  std::exception_ptr unexpected;
  try {
    std::vector<int> targets;
    for (const auto& window : registry().windows()) {
      if (window.id != own) targets.push_back(window.id);
    }
    writeInfo(*state, "认证状态广播开始", startFields(own, int(targets.size())));
    for (const int target : targets) {
      QElapsedTimer call;
      call.start();
      std::exception_ptr failure;
      try {
        co_await invokeOnce(own, target, window_method::kAuthTokensChanged, arguments,
                            kDefaultLimit);
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) {
        writeInfo(*state, "认证状态IPC完成", callFields(own, target, failure, call.elapsed()));
      } else {
        writeWarning(*state, "认证状态IPC失败", callFields(own, target, failure, 0));
      }
    }
    writeInfo(*state, "认证状态广播完成", endFields(own, sinceStart.elapsed()));
  } catch (...) {
    unexpected = std::current_exception();
  }
  if (unexpected) {
    writeWarning(*state, "认证状态广播异常", failureFields(unexpected, sinceStart.elapsed()));
  }
}

QCoro::Task<void> nothingToDo() { co_return; }

// The main window's rectangle, taken when the open needs it.
QRectF mainWindowBounds(const PlayerState& state) {
  if (!state.engine || !state.engine->windowController()) throw StateError("主窗口不可用");
  return QRectF(state.engine->windowController()->bounds());
}

Json windowBoundsArguments(const QRectF& bounds) {
  return Json{{"bounds", PlayerWindowService::encodeWindowBounds(bounds)}};
}

Json videoArguments(const Json& video) { return Json{{"video", video}}; }

bool isListedWindow(int windowId) {
  for (const auto& window : registry().windows()) {
    if (window.id == windowId) return true;
  }
  return false;
}

// A closing player window leaves the list once its close has ended: the wait
// ends with the registry's windowDestroyed for it, or with a TimeoutError at
// the limit. Queued, so the open goes on from the event loop rather than
// inside the registry's signal.
QCoro::Task<void> untilWindowClosed(int windowId, std::chrono::milliseconds limit) {
  if (!isListedWindow(windowId)) co_return;
  platform::Completion<void> closed;
  // The timer is also the connections' context: they end with the wait. It is
  // deleted later, as the wait may end inside its own timeout signal.
  auto* timer = new QTimer;
  const auto release = qScopeGuard([timer] {
    timer->stop();
    timer->deleteLater();
  });
  QObject::connect(
      &registry(), &WindowRegistry::windowDestroyed, timer,
      [closed, windowId](int destroyedId) mutable {
        if (destroyedId == windowId) closed.complete();
      },
      Qt::QueuedConnection);
  QObject::connect(timer, &QTimer::timeout, [closed]() mutable {
    closed.fail(
        std::make_exception_ptr(platform::TimeoutError("the closing player window did not end")));
  });
  timer->setSingleShot(true);
  timer->start(limit);
  co_await closed;
}

// Hands the video to the existing player window and shows it.
QCoro::Task<void> showInPlayerWindow(int own, int player, Json video, Json boundsArguments) {
  co_await invokeWithRetry(own, player, window_method::kSyncWindowBounds, boundsArguments, true,
                           kDefaultLimit);
  const Json shown =
      co_await invokeOnce(own, player, window_method::kGetVideoId, nullptr, kDefaultLimit);
  const QString wanted = PlayerWindowService::videoId(video);
  // The same video, already shown, is not sent again, so its playback goes on.
  if (wanted.isEmpty() || textFormOf(shown).value_or(QString()) != wanted) {
    co_await invokeOnce(own, player, window_method::kSetVideo, videoArguments(video),
                        kDefaultLimit);
  }
  co_await invokeWithRetry(own, player, window_method::kWindowShow, nullptr, true, kShowLimit);
  co_await invokeWithRetry(own, player, window_method::kWindowFocus, nullptr, true, kShowLimit);
}

QCoro::Task<void> openPlayerWindow(std::shared_ptr<PlayerState> state, Json video) {
  const int own = state->ownWindowId;
  const std::optional<int> existing = findPlayerWindow();
  if (existing) {
    std::exception_ptr failure;
    try {
      QCoro::Task<void> showing =
          showInPlayerWindow(own, *existing, video, windowBoundsArguments(mainWindowBounds(*state)));
      co_await std::move(showing);
      co_return;
    } catch (...) {
      failure = std::current_exception();
    }
    // A window on its way out shows nothing: wait for it and make a new one.
    if (!PlayerWindowService::isPlayerWindowClosing(failure)) std::rethrow_exception(failure);
    co_await untilWindowClosed(*existing, state->closingWindowLimit);
  }
  const QRectF bounds = mainWindowBounds(*state);
  const int player = registry().createWindow(PlayerWindowService::encodeVideo(video, bounds));
  // The tries also cover the time the new window needs to install its handler.
  co_await invokeWithRetry(own, player, window_method::kSyncWindowBounds,
                           windowBoundsArguments(bounds), true, kDefaultLimit);
  co_await invokeWithRetry(own, player, window_method::kWindowShow, nullptr, true, kShowLimit);
  co_await invokeWithRetry(own, player, window_method::kWindowFocus, nullptr, true, kShowLimit);
}

// One call to the player window, skipped when there is none.
QCoro::Task<void> callPlayerWindow(int own, std::string method, Json arguments,
                                   std::chrono::milliseconds limit) {
  const auto player = findPlayerWindow();
  if (!player) co_return;
  co_await invokeOnce(own, *player, std::move(method), std::move(arguments), limit);
}

}  // namespace

PlayerWindowService::PlayerWindowService(platform::Engine* engine, DiagnosticLogService& log,
                                         QObject* parent)
    : QObject(parent), state_(std::make_shared<PlayerState>()) {
  state_->ownWindowId = engine ? engine->windowId() : -1;
  state_->engine = engine;
  state_->log = &log;
}

PlayerWindowService::~PlayerWindowService() { state_->log = nullptr; }

void PlayerWindowService::setClosingWindowLimit(std::chrono::milliseconds limit) {
  state_->closingWindowLimit = limit;
}

QCoro::Task<Json> PlayerWindowService::getMainPreferenceSnapshot() {
  const int own = state_->ownWindowId;
  // A marker on the relay queue: every write queued before it has ended.
  co_await preferenceRelay_.run<void>(nothingToDo);
  const int main = requireMainWindow("主窗口不可用");
  Json snapshot = co_await invokeOnce(own, main, window_method::kMainPreferenceSnapshot, nullptr,
                                      kDefaultLimit);
  if (!snapshot.is_object()) throw StateError("主窗口偏好快照无效");
  co_return snapshot;
}

QCoro::Task<bool> PlayerWindowService::setMainPreference(std::string key, Json value,
                                                         std::optional<AuthSession> owner) {
  Json arguments = {{"key", std::move(key)}, {"value", std::move(value)}};
  if (owner) arguments.update(owner->ownerArguments());
  const int own = state_->ownWindowId;
  return preferenceRelay_.run<bool>([own, arguments] {
    return relayPreference(own, window_method::kMainPreferenceSet, arguments);
  });
}

QCoro::Task<bool> PlayerWindowService::removeMainPreference(std::string key,
                                                            std::optional<AuthSession> owner) {
  Json arguments = {{"key", std::move(key)}};
  if (owner) arguments.update(owner->ownerArguments());
  const int own = state_->ownWindowId;
  return preferenceRelay_.run<bool>([own, arguments] {
    return relayPreference(own, window_method::kMainPreferenceRemove, arguments);
  });
}

QCoro::Task<void> PlayerWindowService::flushPreferenceWrites() {
  std::exception_ptr failure;
  try {
    co_await preferenceRelay_.flush();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throw StateError("偏好 IPC 写入失败: " + failureTypeName(failure));
}

QCoro::Task<void> PlayerWindowService::pushHistoryItem(Json item, AuthSession owner) {
  Json arguments = owner.ownerArguments();
  arguments["item"] = std::move(item);
  const int own = state_->ownWindowId;
  return historyRelay_.run<void>(
      [own, arguments] { return relayHistory(own, window_method::kHistoryItem, arguments); });
}

QCoro::Task<void> PlayerWindowService::removeHistoryItem(QString videoId, AuthSession owner) {
  Json arguments = owner.ownerArguments();
  arguments["videoId"] = videoId.toStdString();
  const int own = state_->ownWindowId;
  return historyRelay_.run<void>(
      [own, arguments] { return relayHistory(own, window_method::kHistoryRemove, arguments); });
}

QCoro::Task<void> PlayerWindowService::clearHistory(AuthSession owner) {
  const Json arguments = owner.ownerArguments();
  const int own = state_->ownWindowId;
  return historyRelay_.run<void>(
      [own, arguments] { return relayHistory(own, window_method::kHistoryClear, arguments); });
}

QCoro::Task<bool> PlayerWindowService::pushHistoryUploadItem(Json item, AuthSession owner) {
  Json arguments = owner.ownerArguments();
  arguments["item"] = std::move(item);
  const int own = state_->ownWindowId;
  return historyRelay_.run<bool>([own, arguments] {
    return relayHistoryFlag(own, window_method::kHistoryUploadItem, arguments);
  });
}

QCoro::Task<void> PlayerWindowService::requestHistoryUpload(AuthSession owner) {
  const Json arguments = owner.ownerArguments();
  const int own = state_->ownWindowId;
  return historyRelay_.run<void>(
      [own, arguments] { return relayHistory(own, window_method::kHistoryUpload, arguments); });
}

QCoro::Task<Json> PlayerWindowService::getMainEncryptionSession(Json arguments) {
  const int own = state_->ownWindowId;
  const int main = requireMainWindow("主窗口不可用，无法获取加密会话");
  Json session = co_await invokeOnce(own, main, window_method::kGetEncryptionSession,
                                     std::move(arguments), kEncryptionSessionLimit);
  if (!session.is_object()) throw StateError("主窗口加密会话无效");
  co_return session;
}

QCoro::Task<void> PlayerWindowService::broadcastAuthTokensChanged(
    std::optional<QString> accessToken, std::optional<QString> refreshToken) {
  const auto token = [](const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
  };
  Json arguments = {{"accessToken", token(accessToken)}, {"refreshToken", token(refreshToken)}};
  return authBroadcast_.run<void>(
      [state = state_, arguments] { return announceCredentialChange(state, arguments); });
}

QCoro::Task<void> PlayerWindowService::open(Json video) {
  return opens_.run<void>(
      [state = state_, video = std::move(video)] { return openPlayerWindow(state, video); });
}

QCoro::Task<void> PlayerWindowService::show() {
  const int own = state_->ownWindowId;
  const auto player = findPlayerWindow();
  if (!player) co_return;
  co_await invokeWithRetry(own, *player, window_method::kWindowShow, nullptr, true, kShowLimit);
  co_await invokeWithRetry(own, *player, window_method::kWindowFocus, nullptr, true, kShowLimit);
}

QCoro::Task<void> PlayerWindowService::syncThemeMode(QString mode) {
  return callPlayerWindow(state_->ownWindowId, window_method::kSetThemeMode,
                          Json{{"mode", mode.toStdString()}}, kDefaultLimit);
}

QCoro::Task<void> PlayerWindowService::syncFontSettings() {
  return callPlayerWindow(state_->ownWindowId, window_method::kReloadFontSettings, nullptr,
                          kDefaultLimit);
}

QCoro::Task<void> PlayerWindowService::syncCurrentPlayback() {
  return callPlayerWindow(state_->ownWindowId, window_method::kSyncPlayback, nullptr,
                          kPlaybackControlLimit);
}

QCoro::Task<void> PlayerWindowService::hideAndStop() {
  return callPlayerWindow(state_->ownWindowId, window_method::kHideAndStop, nullptr,
                          kPlaybackControlLimit);
}

QCoro::Task<void> PlayerWindowService::hideForBossKey() {
  return callPlayerWindow(state_->ownWindowId, window_method::kBossKeyHide, nullptr,
                          kPlaybackControlLimit);
}

QCoro::Task<void> PlayerWindowService::closeAndStop() {
  return callPlayerWindow(state_->ownWindowId, window_method::kCloseAndStop, nullptr,
                          kPlaybackControlLimit);
}

QString PlayerWindowService::encodeVideo(const Json& video, const QRectF& bounds) {
  Json launch = Json::object();
  launch["businessId"] = "player_window";
  launch["video"] = video;
  launch["bounds"] = encodeWindowBounds(bounds);
  return QString::fromStdString(launch.dump());
}

Json PlayerWindowService::encodeWindowBounds(const QRectF& bounds) {
  return Json{{"left", double(bounds.left())},
              {"top", double(bounds.top())},
              {"width", double(bounds.right() - bounds.left())},
              {"height", double(bounds.bottom() - bounds.top())}};
}

bool PlayerWindowService::isPlayerWindow(const QString& launchText) {
  const std::optional<Json> launch = tryParseJson(launchText.toStdString());
  if (!launch || !launch->is_object()) return false;
  const auto businessId = launch->find("businessId");
  return businessId != launch->end() && businessId->is_string() &&
         businessId->get<std::string>() == "player_window";
}

std::optional<Json> PlayerWindowService::decodeVideo(const QString& launchText) {
  const std::optional<Json> launch = tryParseJson(launchText.toStdString());
  if (!launch || !launch->is_object()) return std::nullopt;
  const auto video = launch->find("video");
  if (video == launch->end() || !video->is_object()) return std::nullopt;
  return *video;
}

std::optional<QRectF> PlayerWindowService::decodeWindowBounds(const QString& text) {
  return decodeWindowBounds(Json(text.toStdString()));
}

std::optional<QRectF> PlayerWindowService::decodeWindowBounds(const Json& value) {
  const Json decoded = value.is_string()
                           ? tryParseJson(value.get_ref<const std::string&>()).value_or(Json())
                           : value;
  if (!decoded.is_object()) return std::nullopt;
  const auto bounds = decoded.find("bounds");
  if (bounds == decoded.end() || !bounds->is_object()) return std::nullopt;
  double numbers[4];
  const char* const names[] = {"left", "top", "width", "height"};
  for (int i = 0; i < 4; ++i) {
    const auto member = bounds->find(names[i]);
    if (member == bounds->end() || !member->is_number()) return std::nullopt;
    numbers[i] = member->get<double>();
    if (!std::isfinite(numbers[i])) return std::nullopt;
  }
  if (!(numbers[2] > 0) || !(numbers[3] > 0)) return std::nullopt;
  return QRectF(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QString PlayerWindowService::videoId(const Json& video) {
  if (!video.is_object()) return {};
  for (const char* key : kVideoIdKeys) {
    const auto value = video.find(key);
    if (value == video.end()) continue;
    const QString text = textFormOf(*value).value_or(QString()).trimmed();
    if (!text.isEmpty()) return text;
  }
  return {};
}

platform::NotImplementedError PlayerWindowService::mainWindowMethodNotImplemented(
    const std::string& method) {
  return platform::NotImplementedError("未实现的主窗口方法: " + method);
}

platform::NotImplementedError PlayerWindowService::playerWindowMethodNotImplemented(
    const std::string& method) {
  return platform::NotImplementedError("未实现的播放窗口方法: " + method);
}

platform::StateError PlayerWindowService::playerWindowClosing() {
  return StateError(kPlayerWindowClosingText);
}

bool PlayerWindowService::isPlayerWindowClosing(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const StateError& error) {
    return QString::fromUtf8(error.what()) == QString::fromUtf8(kPlayerWindowClosingText);
  } catch (...) {
    return false;
  }
}

}  // namespace vorn
