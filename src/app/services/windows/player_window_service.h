#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QRectF>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>
#include "platform/core/json.h"
#include <optional>
#include <string>

#include "app/services/session/auth_session.h"
#include "app/services/preferences/preference_relay.h"
#include "platform/async/serial_queue.h"
#include "platform/core/errors.h"

namespace vorn::platform {
class Engine;
}

namespace vorn {

class DiagnosticLogService;

// The methods of the window channel.
namespace window_method {
// Player window to main window.
inline constexpr const char* kMainPreferenceSnapshot = "main_preference_snapshot";
inline constexpr const char* kMainPreferenceSet = "main_preference_set";
inline constexpr const char* kMainPreferenceRemove = "main_preference_remove";
inline constexpr const char* kHistoryItem = "history_item";
inline constexpr const char* kHistoryRemove = "history_remove";
inline constexpr const char* kHistoryClear = "history_clear";
inline constexpr const char* kHistoryUploadItem = "history_upload_item";
inline constexpr const char* kHistoryUpload = "history_upload";
inline constexpr const char* kGetEncryptionSession = "get_encryption_session";
// Any window to every other window.
inline constexpr const char* kAuthTokensChanged = "auth_tokens_changed";
// Main window to player window.
inline constexpr const char* kSetThemeMode = "set_theme_mode";
inline constexpr const char* kReloadFontSettings = "reload_font_settings";
inline constexpr const char* kGetVideoId = "get_video_id";
inline constexpr const char* kSetVideo = "set_video";
inline constexpr const char* kSyncWindowBounds = "sync_window_bounds";
inline constexpr const char* kWindowShow = "window_show";
inline constexpr const char* kWindowFocus = "window_focus";
inline constexpr const char* kSyncPlayback = "sync_playback";
inline constexpr const char* kHideAndStop = "hide_and_stop";
inline constexpr const char* kBossKeyHide = "boss_key_hide";
inline constexpr const char* kCloseAndStop = "close_and_stop";
}  // namespace window_method

// Every call between the main window and the player window goes through this
// service: the player window's preference and history relays, the encryption
// session copy, credential broadcasts, and the main window's control of the
// player window. One per window.
//
// Calls cross the window registry as copied values. Order-sensitive calls go
// through serial queues of this window:
// - preference relay (player window): one after another; a failure goes to
//   its caller and is also kept until flushPreferenceWrites() reports it;
// - history relay (player window) and credential broadcast (any window): one
//   after another; a failure goes to its caller only;
// - opens of the player window (main window): one after another, each running
//   its own open whatever the outcome of the one before.
// Queued work goes on when the service is destroyed; the log must outlive the
// service (its lines stop when the service is gone).
class PlayerWindowService : public QObject, public PreferenceRelay, public CredentialBroadcaster {
  Q_OBJECT

 public:
  PlayerWindowService(platform::Engine* engine, DiagnosticLogService& log,
                      QObject* parent = nullptr);
  ~PlayerWindowService() override;

  // Player window: preference relay to the main window's store.
  // The snapshot is taken after every relayed write queued before it.
  QCoro::Task<vorn::Json> getMainPreferenceSnapshot() override;
  QCoro::Task<bool> setMainPreference(std::string key, vorn::Json value,
                                      std::optional<AuthSession> owner = {}) override;
  QCoro::Task<bool> removeMainPreference(std::string key,
                                         std::optional<AuthSession> owner = {}) override;
  // Waits for the relayed writes queued so far, then fails once with
  // "偏好 IPC 写入失败: " and the type name of the latest relay failure since
  // the last flush.
  QCoro::Task<void> flushPreferenceWrites() override;

  // Player window: history changes relayed to the main window, tried 5 times.
  QCoro::Task<void> pushHistoryItem(vorn::Json item, AuthSession owner);
  QCoro::Task<void> removeHistoryItem(QString videoId, AuthSession owner);
  QCoro::Task<void> clearHistory(AuthSession owner);
  // Player window: an item for the main window's list of pending uploads
  // (true when it took it), and the request to upload that list; on the same
  // queue as the history changes, tried 5 times.
  QCoro::Task<bool> pushHistoryUploadItem(vorn::Json item, AuthSession owner);
  QCoro::Task<void> requestHistoryUpload(AuthSession owner);

  // Player window: the main window's encryption session
  // {"aesKey", "hmacKey", "expiresAt"}; `arguments` may ask the main window
  // to renew it (EncryptionService::renewalArguments).
  QCoro::Task<vorn::Json> getMainEncryptionSession(vorn::Json arguments = nullptr);

  // Either window: tells every other window that the stored credentials
  // changed. Queued; never fails; callers need not wait for it.
  QCoro::Task<void> broadcastAuthTokensChanged(std::optional<QString> accessToken,
                                               std::optional<QString> refreshToken) override;

  // Main window: creates the player window hidden with the video in its
  // launch text, or hands the video to the existing one; then shows and
  // focuses it. Opens run one at a time; an open asked for while another runs
  // starts when that one has ended, whatever its outcome. A player window
  // that answers it is closing is waited for (at most 20 s) and a new one is
  // made; past that limit the open fails with a TimeoutError.
  QCoro::Task<void> open(vorn::Json video);
  // How long an open waits for a closing player window (20 s unless set).
  void setClosingWindowLimit(std::chrono::milliseconds limit);

  // Main window: operations on the player window; each does nothing when
  // there is no player window.
  QCoro::Task<void> show();
  QCoro::Task<void> syncThemeMode(QString mode);
  // The stored font settings changed: the player window reads them again.
  QCoro::Task<void> syncFontSettings();
  QCoro::Task<void> syncCurrentPlayback();
  QCoro::Task<void> hideAndStop();
  QCoro::Task<void> hideForBossKey();
  QCoro::Task<void> closeAndStop();

  // Launch text of the player window: {"businessId": "player_window",
  // "video": <video map>, "bounds": <window bounds>}.
  static QString encodeVideo(const vorn::Json& video, const QRectF& bounds);
  // {"left", "top", "width", "height"}, each a real number.
  static vorn::Json encodeWindowBounds(const QRectF& bounds);
  // Whether the text is a JSON object whose "businessId" is "player_window".
  static bool isPlayerWindow(const QString& launchText);
  // The launch text's "video" map, or nothing.
  static std::optional<vorn::Json> decodeVideo(const QString& launchText);
  // The rectangle of "bounds" in a launch text or a value of that form (a
  // text value is decoded as JSON first); nothing unless all four members
  // are finite numbers and the size is positive.
  static std::optional<QRectF> decodeWindowBounds(const QString& text);
  static std::optional<QRectF> decodeWindowBounds(const vorn::Json& value);
  // The first non-empty trimmed text form of "vod_id", "id", "vodId",
  // "videoId", "video_id", "vid", "vodID", "movie_id", "item_id",
  // "content_id"; "" when none.
  static QString videoId(const vorn::Json& video);

  // The failures of a method a window does not serve.
  static platform::NotImplementedError mainWindowMethodNotImplemented(const std::string& method);
  static platform::NotImplementedError playerWindowMethodNotImplemented(const std::string& method);
  // The player window's answer to "set_video" and "window_show" while it
  // closes, and whether a failure is that answer.
  static platform::StateError playerWindowClosing();
  static bool isPlayerWindowClosing(const std::exception_ptr& failure);

  struct State;

 private:
  std::shared_ptr<State> state_;
  platform::SerialQueue preferenceRelay_{platform::SerialQueue::FailurePolicy::keepUntilFlush};
  platform::SerialQueue historyRelay_{platform::SerialQueue::FailurePolicy::toCallerOnly};
  platform::SerialQueue authBroadcast_{platform::SerialQueue::FailurePolicy::toCallerOnly};
  platform::SerialQueue opens_{platform::SerialQueue::FailurePolicy::toCallerOnly};
};

}  // namespace vorn
