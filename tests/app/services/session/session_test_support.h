// Two windows' preferences and sessions in one test process: the main
// window owns the store file, the player window reaches it through a relay
// that carries calls the way the window channel does.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include "platform/core/json.h"
#include <optional>
#include <vector>

#include "app/services/session/auth_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/session/key_file_token_protector.h"
#include "app/services/preferences/preference_relay.h"
#include "app/services/preferences/shared_preferences.h"
#include "platform/async/delay.h"
#include "platform/async/lifetime_guard.h"
#include "platform/async/serial_queue.h"
#include "platform/core/errors.h"
#include "platform/engine/standard_codec.h"
#include "platform/storage/atomic_file.h"
#include "support/task_outcome.h"

namespace vorn::testing {

using Json = vorn::Json;

// A value as the other window receives it: checked against the standard
// codec and copied through JSON text, so a kind that did not survive the
// trip would show.
inline Json acrossWindows(const Json& value) {
  platform::requireStandardCodecValue(value, "the value");
  return Json::parse(value.dump());
}

// The player window's side of the preference relay, served by a main-window
// DesktopPreferences in the same process. Writes run one after another; a
// snapshot waits for the writes relayed before it; a failed write is kept
// for the next flush, as the player-window service does.
class LoopbackPreferenceRelay final : public PreferenceRelay {
 public:
  explicit LoopbackPreferenceRelay(DesktopPreferences& main) : main_(main) {}

  // While false, every call fails as when the main window is gone.
  bool mainWindowOpen = true;
  int snapshotCalls = 0;
  int removeCalls = 0;
  // How long the main window takes to answer a snapshot.
  std::chrono::milliseconds snapshotDelay{0};
  // How long a relayed write takes to reach the main window.
  std::chrono::milliseconds writeDelay{0};

  // A call still waiting when a test tears the relay down (its queue's last write
  // finishing on a worker) ends there instead of touching the relay.
  QCoro::Task<Json> getMainPreferenceSnapshot() override {
    const platform::AliveToken alive = lifetime_.token();
    ++snapshotCalls;
    co_await queue_.whenIdle();
    requireRelay(alive);
    if (snapshotDelay.count() > 0) {
      co_await platform::delay(snapshotDelay);
      requireRelay(alive);
    }
    requireMainWindow();
    const Json snapshot = co_await main_.snapshot();
    co_return acrossWindows(snapshot);
  }

  QCoro::Task<bool> setMainPreference(std::string key, Json value,
                                      std::optional<AuthSession> owner) override {
    std::function<QCoro::Task<bool>()> call = [this, alive = lifetime_.token(), key, value,
                                               owner]() -> QCoro::Task<bool> {
      requireRelay(alive);
      if (writeDelay.count() > 0) {
        co_await platform::delay(writeDelay);
        requireRelay(alive);
      }
      requireMainWindow();
      Json carried = acrossWindows(value);
      co_return co_await main_.set(key, std::move(carried), owner);
    };
    co_return co_await queue_.run<bool>(std::move(call));
  }

  QCoro::Task<bool> removeMainPreference(std::string key,
                                         std::optional<AuthSession> owner) override {
    ++removeCalls;
    std::function<QCoro::Task<bool>()> call = [this, alive = lifetime_.token(), key,
                                               owner]() -> QCoro::Task<bool> {
      requireRelay(alive);
      requireMainWindow();
      co_return co_await main_.remove(key, owner);
    };
    co_return co_await queue_.run<bool>(std::move(call));
  }

  QCoro::Task<void> flushPreferenceWrites() override {
    try {
      co_await queue_.flush();
    } catch (...) {
      throw platform::StateError(QStringLiteral("偏好 IPC 写入失败: ") +
                                 failureTypeName(std::current_exception()));
    }
  }

 private:
  void requireMainWindow() const {
    if (!mainWindowOpen) throw platform::StateError("主窗口不可用");
  }
  static void requireRelay(const platform::AliveToken& alive) {
    if (!alive) throw platform::StateError("主窗口不可用");
  }

  DesktopPreferences& main_;
  platform::SerialQueue queue_{platform::SerialQueue::FailurePolicy::keepUntilFlush};
  platform::LifetimeGuard lifetime_;
};

// Records every credential broadcast and delivers it to the other windows'
// sessions, which reload as "auth_tokens_changed" makes them.
class LoopbackBroadcaster final : public CredentialBroadcaster {
 public:
  struct Broadcast {
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
  };

  std::vector<Broadcast> sent;
  std::vector<AuthService*> targets;

  QCoro::Task<void> broadcastAuthTokensChanged(std::optional<QString> accessToken,
                                               std::optional<QString> refreshToken) override {
    sent.push_back({accessToken, refreshToken});
    for (AuthService* target : targets) {
      try {
        co_await target->applySyncedTokens(accessToken, refreshToken);
      } catch (...) {
      }
    }
  }
};

// The task's value; its failure is rethrown (for values without a default).
template <class T>
T valueOf(QCoro::Task<T> task) {
  auto outcome = waitForOutcome(std::move(task));
  if (outcome.error) std::rethrow_exception(outcome.error);
  return std::move(*outcome.value);
}

// Sets a preference and expects it to be kept.
inline void storePreference(DesktopPreferences& preferences, const char* key, Json value) {
  ASSERT_TRUE(expectValue(preferences.set(key, std::move(value))));
}

inline SharedPreferences facadeOf(DesktopPreferences& preferences) {
  return valueOf(SharedPreferences::getInstance(preferences));
}

// The application-support folder of one test, with its log.
class SupportFolder {
 public:
  SupportFolder() : folders_(platform::StandardFolders::under(dir_.path())) {}
  // The folders under an existing folder that outlives this object, for a
  // window pair re-created over what an earlier one left.
  explicit SupportFolder(const QString& existing)
      : folders_(platform::StandardFolders::under(existing)) {}

  const platform::StandardFolders& folders() const { return folders_; }
  QString path() const { return folders_.applicationSupport; }
  QString storePath() const { return DesktopPreferences::storePath(folders_); }
  QString keyPath() const { return KeyFileTokenProtector::keyPath(folders_); }

 private:
  QTemporaryDir dir_;
  platform::StandardFolders folders_;
};

// Every line the windows' logs wrote, once the lines queued before are on disk.
inline QStringList logLines(DiagnosticLogService& log) {
  waitForOutcome(log.info(QStringLiteral("test: lines before this one are written")));
  QStringList lines;
  const QDir folder(log.directory());
  for (const QString& name : folder.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
      if (!line.isEmpty()) lines.push_back(line);
    }
  }
  return lines;
}

inline QStringList linesWith(const QStringList& lines, const QString& message) {
  QStringList found;
  for (const QString& line : lines) {
    if (line.contains(QStringLiteral("] ") + message)) found.push_back(line);
  }
  return found;
}

// The fields of a log line as JSON ("<time> [LEVEL] message | {fields}").
inline Json fieldsOf(const QString& line) {
  const qsizetype start = line.indexOf(QStringLiteral(" | {"));
  if (start < 0) return Json::object();
  return Json::parse(line.mid(start + 3).toStdString(), nullptr, false);
}

// One window's preferences and session.
struct WindowSession {
  std::unique_ptr<DiagnosticLogService> log;
  std::unique_ptr<KeyFileTokenProtector> protector;
  std::unique_ptr<DesktopPreferences> preferences;
  std::unique_ptr<AuthService> auth;
};

// A main window and a player window over one support folder.
class TwoWindows {
 public:
  explicit TwoWindows(AuthServiceSettings settings = {}) { create(settings); }
  // Over the folders under `existingFolder`, as a restart finds them.
  TwoWindows(const QString& existingFolder, AuthServiceSettings settings = {})
      : folder(existingFolder) {
    create(settings);
  }

  // Every line both windows logged so far.
  QStringList logLines() {
    waitForOutcome(player.log->info(QStringLiteral("test: player lines written")));
    return testing::logLines(*main.log);
  }

  // The store file as JSON.
  Json storeFile() const {
    QFile file(folder.storePath());
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    return Json::parse(file.readAll().toStdString(), nullptr, false);
  }

  SupportFolder folder;
  WindowSession main;
  std::unique_ptr<LoopbackPreferenceRelay> relay;
  WindowSession player;
  LoopbackBroadcaster mainBroadcasts;
  LoopbackBroadcaster playerBroadcasts;

 private:
  void create(const AuthServiceSettings& settings) {
    main.log = std::make_unique<DiagnosticLogService>(folder.folders());
    player.log = std::make_unique<DiagnosticLogService>(folder.folders());
    waitForOutcome(main.log->init());
    waitForOutcome(player.log->init());
    main.protector = std::make_unique<KeyFileTokenProtector>(folder.keyPath());
    player.protector = std::make_unique<KeyFileTokenProtector>(folder.keyPath());
    main.preferences = std::make_unique<DesktopPreferences>(folder.storePath(), *main.log);
    relay = std::make_unique<LoopbackPreferenceRelay>(*main.preferences);
    player.preferences = std::make_unique<DesktopPreferences>(*relay);
    main.auth = std::make_unique<AuthService>(*main.preferences, *main.protector, *main.log,
                                              folder.path(), WindowIdentity{1, false}, settings);
    player.auth = std::make_unique<AuthService>(*player.preferences, *player.protector, *player.log,
                                                folder.path(), WindowIdentity{2, true}, settings);
    mainBroadcasts.targets = {player.auth.get()};
    playerBroadcasts.targets = {main.auth.get()};
    main.auth->setCredentialBroadcaster(&mainBroadcasts);
    player.auth->setCredentialBroadcaster(&playerBroadcasts);
  }
};

// Makes the store's file impossible to replace (a folder with content now
// stands under its name), so every later write of the store fails.
inline void breakStoreFile(const QString& path) {
  QFile::remove(path);
  QDir().mkpath(path);
  QFile blocker(path + "/keep");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

}  // namespace vorn::testing
