#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include "platform/core/json.h"
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "app/services/session/auth_session.h"
#include "app/services/preferences/main_preference_store.h"
#include "platform/async/lifetime_guard.h"
#include "platform/async/serial_queue.h"
#include "platform/core/errors.h"
#include "platform/folders/standard_folders.h"

namespace vorn {

class DiagnosticLogService;
class PreferenceRelay;
class SharedPreferences;

// The window's way to the one preference store, which the main window owns.
//
// Main window: every write, removal, update and snapshot, local or relayed
// from the player window, runs on one serial write queue in the order of
// queuing. A step changes the store in memory; the file follows on a worker
// (MainPreferenceStore), so steps never wait for the disk, and changes that
// pile up meanwhile are written together. Each caller of a write still waits
// until its change is on disk, or learns that it is not. A write made for an
// owner applies only while that owner is the window's current session and the
// store records that same session. A failed operation fails for its caller
// and is reported once more by the next flush(). Reads through
// SharedPreferences are not queued.
//
// Player window: holds no store; writes are relayed to the main window, which
// runs them on its queue with the same checks; update and snapshot are refused.
//
// One object per window. Coroutines keep only shared state, so the object may
// go while they run.
class DesktopPreferences {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  // Renames a file without ever replacing an existing one; fails with Error.
  using Rename = std::function<void(const QString& from, const QString& to)>;
  // Whether a write for `owner` may apply to `store` (the main window's store).
  using OwnerCheck = std::function<bool(const AuthSession& owner, const SharedPreferences& store)>;

  // The main window's store file in the application-support folder.
  static QString storePath(const platform::StandardFolders& folders);

  // The main window, owning the store file at storePath (opened on first use).
  // The clock names backups; rename and writeFile are for tests
  // (platform::renameWithoutReplacing, platform::JsonPreferenceFile::write).
  DesktopPreferences(QString storePath, DiagnosticLogService& log, Clock clock = {},
                     Rename rename = {}, MainPreferenceStore::FileWriter writeFile = {});
  // The player window, relaying to the main window. The relay must outlive this object.
  explicit DesktopPreferences(PreferenceRelay& relay);
  ~DesktopPreferences();

  DesktopPreferences(const DesktopPreferences&) = delete;
  DesktopPreferences& operator=(const DesktopPreferences&) = delete;

  bool playerWindowMode() const { return relay_ != nullptr; }

  // Installed by the window's AuthService. Without one, no owner is current
  // and every write for an owner gives false.
  void setOwnerCheck(OwnerCheck check);
  // Main window: the owner is the current session and the store records it.
  bool ownsSession(const SharedPreferences& store, const AuthSession& owner) const;

  // Writes one value (text, boolean, integer, real, or list of texts). Gives
  // false, writing nothing, when an owner is given that no longer owns the
  // store. Fails with InvalidArgumentError "偏好值类型无效" for a value of
  // another kind and with StateError "偏好保存失败" when the file write fails.
  // In the player window: the main window's answer, or the relay's failure.
  QCoro::Task<bool> set(std::string key, vorn::Json value, std::optional<AuthSession> owner = {});
  // As set; the write failure is StateError "偏好删除失败".
  QCoro::Task<bool> remove(std::string key, std::optional<AuthSession> owner = {});

  // Main window: runs the action on the store as one step of the write queue
  // and gives its result once the action's changes are on disk; the action
  // changes the store directly (it must not call set or remove, which would
  // wait behind it). Fails with the action's failure (its changes made before
  // are written all the same), else, when the file write fails, with
  // StateError of the name the action gave its first named change
  // (MainPreferenceStore::set), or "偏好保存失败". Player window: fails with
  // StateError "播放窗口不能直接修改偏好", queuing nothing.
  template <class T>
  QCoro::Task<T> update(std::function<QCoro::Task<T>(MainPreferenceStore&)> action);

  // Main window: every key with its value, queued, so it reflects every write
  // queued before it. Player window: fails with StateError
  // "播放窗口不能提供主偏好快照".
  QCoro::Task<vorn::Json> snapshot();

  // Main window: waits for every queued operation and its file write, then
  // fails with StateError "偏好写入失败: " + the type name of the latest
  // failure since the last flush (and forgets it). Player window: the relay's
  // flush.
  QCoro::Task<void> flush();

  // Main window, once at start-up before anything opens the store (the first
  // open, or this, also removes the temporary files that writes killed before
  // their rename left beside the store): a store file that is not JSON, not an object, or holds a
  // value of another kind (null, a map, a list with a non-text) is renamed to a backup
  // "<file>.corrupt-<µs since 1970>.bak" and replaced by "{}", with the WARN
  // line "本地偏好文件格式异常，已备份并重建". Gives whether it repaired. An
  // unreadable file or a failed rename is raised (the file is put back under
  // its name when it was moved, and no ".repair.tmp" stays). The player
  // window never opens the file: false.
  QCoro::Task<bool> repairCorruptedStore();

  // Main window: the store, opened on first use; fails when the file is
  // corrupt or unreadable (and is tried again next time). Null in the player window.
  std::shared_ptr<MainPreferenceStore> store();
  // Player window: a fresh snapshot of the main window's store through the relay.
  QCoro::Task<vorn::Json> fetchMainSnapshot();

  // The tokens of the facades made over this object; they end with it.
  platform::AliveToken aliveToken() const { return lifetime_.token(); }

  struct MainState;

 private:
  std::shared_ptr<MainState> main_;
  PreferenceRelay* relay_ = nullptr;
  platform::LifetimeGuard lifetime_;
};

// What the main window's queued operations share; they keep it alive while
// they run, whatever happens to the DesktopPreferences object.
struct DesktopPreferences::MainState {
  QString storePath;
  DiagnosticLogService* log = nullptr;
  Clock clock;
  Rename rename;
  MainPreferenceStore::FileWriter writeFile;
  OwnerCheck ownerCheck;
  std::shared_ptr<MainPreferenceStore> store;
  bool leftoversRemoved = false;
  platform::SerialQueue queue;
  // The latest failure of a queued step or of its write since the last flush.
  std::exception_ptr keptFailure;

  std::shared_ptr<MainPreferenceStore> openStore();
  void removeLeftovers();

  // What a step of the queue hands back: its result and the write that
  // carries its changes (done when it changed nothing).
  template <class T>
  struct Step {
    std::optional<typename platform::Completion<T>::Value> value;
    std::exception_ptr failure;
    platform::Completion<void> written;
    std::optional<QString> writeFailure;
  };

  // Runs the step on the queue; a failure goes to the caller and is kept.
  template <class T>
  static QCoro::Task<T> runStep(std::shared_ptr<MainState> state,
                                std::function<QCoro::Task<T>()> step);
  // Waits for a step's write; a failed write is kept and raised as
  // StateError(failureText).
  static QCoro::Task<void> awaitWrite(std::shared_ptr<MainState> state,
                                      platform::Completion<void> written, QString failureText);
  // The write that carries the changes made since `changesBefore`.
  static platform::Completion<void> writeSince(MainPreferenceStore& store,
                                               std::uint64_t changesBefore);
};

template <class T>
QCoro::Task<T> DesktopPreferences::MainState::runStep(std::shared_ptr<MainState> state,
                                                      std::function<QCoro::Task<T>()> step) {
  try {
    co_return co_await state->queue.run<T>(std::move(step));
  } catch (...) {
    state->keptFailure = std::current_exception();
    throw;
  }
}

template <class T>
QCoro::Task<T> DesktopPreferences::update(
    std::function<QCoro::Task<T>(MainPreferenceStore&)> action) {
  if (playerWindowMode()) throw platform::StateError("播放窗口不能直接修改偏好");
  using Step = MainState::Step<T>;
  std::shared_ptr<MainState> state = main_;
  std::function<QCoro::Task<Step>()> step = [state,
                                             action = std::move(action)]() -> QCoro::Task<Step> {
    const std::shared_ptr<MainPreferenceStore> store = state->openStore();
    const std::uint64_t changesBefore = store->changeCount();
    store->takeWriteFailureName();  // names left by code outside an action
    Step result;
    try {
      if constexpr (std::is_void_v<T>) {
        co_await action(*store);
        result.value.emplace();
      } else {
        result.value.emplace(co_await action(*store));
      }
    } catch (...) {
      result.failure = std::current_exception();
    }
    result.written = MainState::writeSince(*store, changesBefore);
    result.writeFailure = store->takeWriteFailureName();
    co_return result;
  };
  Step result = co_await MainState::runStep<Step>(state, std::move(step));
  std::exception_ptr writeFailure;
  try {
    co_await MainState::awaitWrite(state, result.written,
                                   result.writeFailure.value_or(QStringLiteral("偏好保存失败")));
  } catch (...) {
    writeFailure = std::current_exception();
  }
  // The action's own failure comes first.
  if (result.failure) {
    state->keptFailure = result.failure;
    std::rethrow_exception(result.failure);
  }
  if (writeFailure) std::rethrow_exception(writeFailure);
  if constexpr (!std::is_void_v<T>) co_return std::move(*result.value);
}

// The type name of a failure, as flush reports it ("StateError",
// "InvalidArgumentError", …; "unknown" for something that is no exception).
QString failureTypeName(const std::exception_ptr& failure);

}  // namespace vorn
