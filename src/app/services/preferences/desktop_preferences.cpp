#include "app/services/preferences/desktop_preferences.h"

#include <QFile>
#include <QFileInfo>
#include <typeinfo>
#include <utility>

#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/preference_relay.h"
#include "app/services/preferences/shared_preferences.h"
#include "platform/async/fire_and_forget.h"
#include "platform/storage/atomic_file.h"

#if defined(__GNUG__)
#include <cxxabi.h>

#include <cstdlib>
#endif

namespace vorn {

using Json = vorn::Json;
using platform::StateError;
using PreferencesState = DesktopPreferences::MainState;

namespace {

QString demangled(const char* name) {
#if defined(__GNUG__)
  int status = 0;
  char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  if (status == 0 && readable) {
    QString result = QString::fromUtf8(readable);
    std::free(readable);
    return result;
  }
#endif
  return QString::fromUtf8(name);
}

// "class vorn::platform::StateError" or "vorn::platform::StateError" -> "StateError".
QString lastNamePart(QString name) {
  if (name.startsWith(QStringLiteral("class "))) name.remove(0, 6);
  const qsizetype separator = name.lastIndexOf(QStringLiteral("::"));
  return separator < 0 ? name : name.mid(separator + 2);
}

bool ownerMayWrite(const PreferencesState& state, const std::shared_ptr<MainPreferenceStore>& store,
                   const std::optional<AuthSession>& owner) {
  if (!owner) return true;
  if (!state.ownerCheck) return false;
  const SharedPreferences view(nullptr, store);
  return state.ownerCheck(*owner, view);
}

platform::Completion<void> nothingToWrite() {
  platform::Completion<void> done;
  done.complete();
  return done;
}

using BoolStep = PreferencesState::Step<bool>;

BoolStep refused() {
  BoolStep step;
  step.value.emplace(false);
  step.written = nothingToWrite();
  return step;
}

QCoro::Task<BoolStep> setInStore(std::shared_ptr<PreferencesState> state, std::string key,
                                 Json value, std::optional<AuthSession> owner) {
  const std::shared_ptr<MainPreferenceStore> store = state->openStore();
  if (!ownerMayWrite(*state, store, owner)) co_return refused();
  const std::uint64_t changesBefore = store->changeCount();
  store->set(key, std::move(value));
  BoolStep step;
  step.value.emplace(true);
  step.written = PreferencesState::writeSince(*store, changesBefore);
  co_return step;
}

QCoro::Task<BoolStep> removeFromStore(std::shared_ptr<PreferencesState> state, std::string key,
                                      std::optional<AuthSession> owner) {
  const std::shared_ptr<MainPreferenceStore> store = state->openStore();
  if (!ownerMayWrite(*state, store, owner)) co_return refused();
  const std::uint64_t changesBefore = store->changeCount();
  store->remove(key);
  BoolStep step;
  step.value.emplace(true);
  step.written = PreferencesState::writeSince(*store, changesBefore);
  co_return step;
}

// A write or removal: its step on the queue, then its change on disk.
QCoro::Task<bool> changeStore(std::shared_ptr<PreferencesState> state,
                              std::function<QCoro::Task<BoolStep>()> change, QString failureText) {
  const BoolStep step = co_await PreferencesState::runStep<BoolStep>(state, std::move(change));
  co_await PreferencesState::awaitWrite(state, step.written, std::move(failureText));
  co_return *step.value;
}

QCoro::Task<Json> copyStore(std::shared_ptr<PreferencesState> state) {
  co_return state->openStore()->snapshot();
}

QCoro::Task<void> flushMain(std::shared_ptr<PreferencesState> state) {
  co_await state->queue.flush();
  if (const std::shared_ptr<MainPreferenceStore> store = state->store) {
    try {
      co_await store->writeChanges();
    } catch (...) {
      // Its callers keep the failure.
    }
  }
  if (const std::exception_ptr failure = std::exchange(state->keptFailure, nullptr)) {
    throw StateError(QStringLiteral("偏好写入失败: ") + failureTypeName(failure));
  }
}

QString repairTemporaryPath(const QString& storePath) {
  return storePath + QStringLiteral(".repair.tmp");
}

// Start-up repair of the store file; see DesktopPreferences::repairCorruptedStore.
bool repairStoreFile(PreferencesState& state) {
  state.removeLeftovers();
  const QString path = state.storePath;
  if (!QFileInfo::exists(path)) return false;

  platform::JsonPreferenceFile file(path);
  const platform::PreferenceFileLoad loaded = file.load();
  using LoadState = platform::PreferenceFileLoad::State;
  if (loaded.state == LoadState::Unreadable) {
    throw platform::Error(QStringLiteral("cannot read ") + path + QStringLiteral(": ") +
                          loaded.detail);
  }
  if (loaded.state == LoadState::Loaded) {
    bool valid = true;
    const Json content = file.snapshot();
    for (const auto& [key, value] : content.items()) {
      if (!MainPreferenceStore::isStorableValue(value)) valid = false;
    }
    if (valid) return false;
  }

  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(state.clock().time_since_epoch())
          .count();
  const QString backupPath =
      path + QStringLiteral(".corrupt-") + QString::number(micros) + QStringLiteral(".bak");
  const QString temporaryPath = repairTemporaryPath(path);

  platform::replaceFileAtomically(temporaryPath, QByteArrayView("{}"));
  try {
    state.rename(path, backupPath);
    try {
      state.rename(temporaryPath, path);
    } catch (...) {
      if (!QFileInfo::exists(path) && QFileInfo::exists(backupPath)) {
        try {
          state.rename(backupPath, path);
        } catch (...) {
          // The first failure is the one to report; the backup keeps the content.
        }
      }
      throw;
    }
  } catch (...) {
    QFile::remove(temporaryPath);
    throw;
  }
  QFile::remove(temporaryPath);

  // A store opened before the repair would hold the old content.
  state.store.reset();
  if (state.log) {
    LogFields fields{{"backupFile", QFileInfo(backupPath).fileName().toStdString()}};
    platform::fireAndForget(
        state.log->warning(QStringLiteral("本地偏好文件格式异常，已备份并重建"), std::move(fields)),
        QStringLiteral("preference repair line"), [](std::exception_ptr) {});
  }
  return true;
}

}  // namespace

QString failureTypeName(const std::exception_ptr& failure) {
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return lastNamePart(demangled(typeid(error).name()));
  } catch (...) {
    return QStringLiteral("unknown");
  }
}

std::shared_ptr<MainPreferenceStore> PreferencesState::openStore() {
  if (!store) {
    removeLeftovers();
    store = std::make_shared<MainPreferenceStore>(storePath, writeFile);
  }
  return store;
}

// Only this store's own temporary files: its replacements and the repair's.
// Nothing writes the store yet, so none of them belongs to a running write.
void PreferencesState::removeLeftovers() {
  if (std::exchange(leftoversRemoved, true)) return;
  const QString repairPath = repairTemporaryPath(storePath);
  platform::removeLeftoverReplacements(storePath);
  platform::removeLeftoverReplacements(repairPath);
  QFile::remove(repairPath);
}

QCoro::Task<void> PreferencesState::awaitWrite(std::shared_ptr<PreferencesState> state,
                                               platform::Completion<void> written,
                                               QString failureText) {
  try {
    co_await written;
  } catch (...) {
    const auto failure = std::make_exception_ptr(StateError(failureText));
    state->keptFailure = failure;
    std::rethrow_exception(failure);
  }
}

platform::Completion<void> PreferencesState::writeSince(MainPreferenceStore& store,
                                                        std::uint64_t changesBefore) {
  return store.changeCount() == changesBefore ? nothingToWrite() : store.writeChanges();
}

QString DesktopPreferences::storePath(const platform::StandardFolders& folders) {
  return folders.applicationSupport + QStringLiteral("/preferences.json");
}

DesktopPreferences::DesktopPreferences(QString storePath, DiagnosticLogService& log, Clock clock,
                                       Rename rename, MainPreferenceStore::FileWriter writeFile)
    : main_(std::make_shared<MainState>()) {
  main_->writeFile = std::move(writeFile);
  main_->storePath = std::move(storePath);
  main_->log = &log;
  main_->clock = clock ? std::move(clock) : Clock(&std::chrono::system_clock::now);
  main_->rename = rename ? std::move(rename) : Rename(&platform::renameWithoutReplacing);
}

DesktopPreferences::DesktopPreferences(PreferenceRelay& relay) : relay_(&relay) {}

DesktopPreferences::~DesktopPreferences() {
  // Operations still queued run on without a log or a session to check against.
  if (main_) {
    main_->log = nullptr;
    main_->ownerCheck = nullptr;
  }
}

void DesktopPreferences::setOwnerCheck(OwnerCheck check) {
  if (main_) main_->ownerCheck = std::move(check);
}

bool DesktopPreferences::ownsSession(const SharedPreferences& store,
                                     const AuthSession& owner) const {
  return main_ && main_->ownerCheck && main_->ownerCheck(owner, store);
}

QCoro::Task<bool> DesktopPreferences::set(std::string key, Json value,
                                          std::optional<AuthSession> owner) {
  if (relay_) return relay_->setMainPreference(std::move(key), std::move(value), std::move(owner));
  std::shared_ptr<PreferencesState> state = main_;
  std::function<QCoro::Task<BoolStep>()> change =
      [state, key = std::move(key), value = std::move(value), owner = std::move(owner)]() {
        return setInStore(state, key, value, owner);
      };
  return changeStore(state, std::move(change), QStringLiteral("偏好保存失败"));
}

QCoro::Task<bool> DesktopPreferences::remove(std::string key, std::optional<AuthSession> owner) {
  if (relay_) return relay_->removeMainPreference(std::move(key), std::move(owner));
  std::shared_ptr<PreferencesState> state = main_;
  std::function<QCoro::Task<BoolStep>()> change = [state, key = std::move(key),
                                                   owner = std::move(owner)]() {
    return removeFromStore(state, key, owner);
  };
  return changeStore(state, std::move(change), QStringLiteral("偏好删除失败"));
}

QCoro::Task<Json> DesktopPreferences::snapshot() {
  if (relay_) throw StateError("播放窗口不能提供主偏好快照");
  std::shared_ptr<PreferencesState> state = main_;
  std::function<QCoro::Task<Json>()> operation = [state]() { return copyStore(state); };
  co_return co_await PreferencesState::runStep<Json>(state, std::move(operation));
}

QCoro::Task<void> DesktopPreferences::flush() {
  if (relay_) return relay_->flushPreferenceWrites();
  return flushMain(main_);
}

QCoro::Task<bool> DesktopPreferences::repairCorruptedStore() {
  if (relay_) co_return false;
  co_return repairStoreFile(*main_);
}

std::shared_ptr<MainPreferenceStore> DesktopPreferences::store() {
  return main_ ? main_->openStore() : nullptr;
}

QCoro::Task<Json> DesktopPreferences::fetchMainSnapshot() {
  if (!relay_) throw StateError("the main window's preferences are not relayed");
  co_return co_await relay_->getMainPreferenceSnapshot();
}

}  // namespace vorn
