#pragma once

// Two application instances (main and player window) in one process, talking
// through the real window registry: a test entry routine gives every window
// its PlayerWindowService and diagnostic log, the main window the real
// MainWindowMethodHandler over an in-memory store, and the player window its
// real screen over light pages.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>
#include "platform/core/json.h"
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/features/player_window/player_window_screen.h"
#include "app/services/session/auth_session.h"
#include "app/theme/theme_controller.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/windows/main_window_method_handler.h"
#include "app/services/windows/player_window_service.h"
#include "platform/async/completion.h"
#include "platform/async/lifetime_guard.h"
#include "platform/async/serial_queue.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_method_call.h"

namespace vorn::testing {

using Json = vorn::Json;

// What the main window's services hold, shared with the callbacks so that a
// call still running when its window closes touches nothing freed.
struct FakeMainServices {
  Json store = Json::object();
  AuthSession current{"user-1", "session-1"};
  // Writes take this long before they land, so a snapshot that does not wait
  // for the writes queued before it misses them.
  std::chrono::milliseconds writeDelay{30};
  Json encryptionSession = {
      {"aesKey", "a2V5"}, {"hmacKey", "aG1hYw=="}, {"expiresAt", 1735689600000}};
  // The arguments of every "get_encryption_session" call, in order.
  std::vector<Json> encryptionSessionArguments;
  std::vector<std::pair<RelayedHistoryEntry, AuthSession>> history;
  std::vector<std::pair<QString, AuthSession>> removedHistory;
  int historyClears = 0;
  int syncedTokenReloads = 0;
  int storageReloads = 0;
  std::vector<std::pair<QString, Json>> diagnostics;

  MainWindowMethodHandler::Services services(std::shared_ptr<FakeMainServices> self) const;
};

// A light page of the player window: it records the video it shows and the
// saves of its playback state.
class LightPlayerPage : public QWidget {
 public:
  LightPlayerPage(PlayerPageInputs inputs, QWidget* parent);
  ~LightPlayerPage() override;

  PlayerPageInputs inputs;
};

// The player window as it serves the channel: the real PlayerWindowScreen
// with light pages, no session, and the test's work areas. Calls pass a
// recorder that can also fail, delay or swallow them.
class LightPlayerWindow : public QObject {
 public:
  // `log` may be null (no diagnostic lines).
  LightPlayerWindow(platform::Engine* engine, DiagnosticLogService* log = nullptr);
  ~LightPlayerWindow() override;

  PlayerWindowScreen& screen() const { return *screen_; }
  // The video the screen shows; an empty map when none.
  Json shownVideo() const;
  bool pausedByBossKey() const { return screen_->pauseController().isPaused(); }
  bool shownOnce() const { return screen_->hasShownOnce(); }
  // The pages built so far, the first (the launch video's) included.
  int pagesBuilt() const { return pagesBuilt_; }
  int videoSwitches() const { return std::max(0, pagesBuilt_ - 1); }
  int tokenChanges() const;

  // The next `count` calls of `method` fail with StateError("<method> failed").
  void failNext(const std::string& method, int count = 1) { failures_[method] = count; }
  // Calls of `method` are answered only after `wait`, or never (the caller's
  // time limit, or the window's end, ends the call).
  void answerLate(const std::string& method, std::chrono::milliseconds wait) {
    lateAnswers_[method] = wait;
  }
  void neverAnswer(const std::string& method) { silentMethods_.insert(method); }

  std::vector<std::string> calls;  // every method received, in order
  QString themeMode = QStringLiteral("dark");
  int fontReloads = 0;  // "reload_font_settings" answered
  int playbackSaves = 0;
  std::vector<QRectF> workAreas{QRectF(0, 0, 1920, 1040)};
  // What happened, in order: "save", "page <id>", "page gone <id>", "disposed".
  std::vector<std::string> events;
  // The next playback saves fail with StateError("save failed").
  int failingSaves = 0;
  // The next waits for the players fail with StateError("players failed").
  int failingDisposals = 0;
  // The inputs of the last sign-in page pushed.
  std::optional<LoginPanelInputs> loginInputs;
  // While set, saves and waits for the players end only when it completes.
  std::optional<platform::Completion<void>> holdSaves;
  std::optional<platform::Completion<void>> holdDisposals;

 private:
  QCoro::Task<Json> handle(platform::WindowMethodCall call);
  QCoro::Task<Json> handleNow(platform::WindowMethodCall call);
  QCoro::Task<void> saveShownPage();
  QCoro::Task<void> waitForPlayers();

  platform::Engine* engine_;
  ThemeController* theme_ = nullptr;
  QPointer<PlayerWindowScreen> screen_;
  platform::WindowMethodHandler screenHandler_;
  int pagesBuilt_ = 0;
  std::map<std::string, int> failures_;
  std::map<std::string, std::chrono::milliseconds> lateAnswers_;
  std::set<std::string> silentMethods_;
  platform::LifetimeGuard lifetime_;
};

// Everything the test entry routine builds for one window.
class ChannelWindow : public QObject {
 public:
  ChannelWindow(platform::Engine* engine, const platform::StandardFolders& folders);
  ~ChannelWindow() override;

  platform::Engine* engine;
  DiagnosticLogService log;
  PlayerWindowService service;
  std::shared_ptr<FakeMainServices> main;  // main window only
  LightPlayerWindow* player = nullptr;     // player window only
};

// Runs the test entry routine on every window the registry creates, and
// closes every window at the end.
class ChannelWindows {
 public:
  ChannelWindows();
  ~ChannelWindows();

  int openMainWindow(const QString& launchText = {});
  ChannelWindow* window(int windowId) const;
  // The player window, when one is open.
  std::optional<int> playerWindowId() const;
  int windowCount() const;
  // The lines of the shared diagnostic log, once every line logged so far by
  // any window is written.
  QStringList logLines(int windowId) const;

  const platform::StandardFolders& folders() const { return folders_; }

 private:
  QTemporaryDir root_;
  platform::StandardFolders folders_;
  std::map<int, QPointer<ChannelWindow>> windows_;
};

}  // namespace vorn::testing
