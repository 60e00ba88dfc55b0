#pragma once

// Two application instances (main and player window) in one process, talking
// through the real window registry: a test entry routine gives every window
// its PlayerWindowService and diagnostic log, the main window the real
// MainWindowMethodHandler over an in-memory store, and the player window a
// double of its screen's handler that answers every method with the guards
// the player window applies.

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>
#include "platform/core/json.h"
#include <optional>
#include <string>
#include <vector>

#include "app/services/session/auth_session.h"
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

// The player window's side of the channel as its screen serves it: queued
// switches, saves, hides and shows on one serial queue; close not queued.
class FakePlayerWindow : public QObject {
 public:
  explicit FakePlayerWindow(platform::Engine* engine);
  ~FakePlayerWindow() override;

  QCoro::Task<Json> handle(const platform::WindowMethodCall& call);

  // The next `count` calls of `method` fail with StateError("<method> failed").
  void failNext(const std::string& method, int count = 1) { failures_[method] = count; }

  std::vector<std::string> calls;  // every method received, in order
  Json shownVideo = Json::object();
  QString themeMode = QStringLiteral("dark");
  int playbackSaves = 0;
  int videoSwitches = 0;
  int tokenChanges = 0;
  bool pausedByBossKey = false;
  bool shownOnce = false;
  std::vector<QRectF> workAreas{QRectF(0, 0, 1920, 1040)};

 private:
  QCoro::Task<void> queued(std::function<void()> step);
  QCoro::Task<Json> hide(bool forBossKey);
  QCoro::Task<Json> close();
  void fitWindowToWorkArea(std::optional<QRectF> target);

  platform::Engine* engine_;
  std::optional<QRectF> launchBounds_;
  std::map<std::string, int> failures_;
  platform::SerialQueue methods_;
  std::optional<platform::Completion<void>> closing_;
  std::optional<platform::Completion<void>> hiding_;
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
  FakePlayerWindow* player = nullptr;      // player window only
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
