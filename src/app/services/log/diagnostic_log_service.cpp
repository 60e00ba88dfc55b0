#include "app/services/log/diagnostic_log_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/services/log/diagnostic_log_export.h"
#include "app/services/log/diagnostic_log_files.h"
#include "app/utils/log_masking.h"
#include "platform/async/completion.h"
#include "platform/async/serial_queue.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/folders/crash_dump_folder.h"
#include "platform/storage/file_lock.h"
#include "platform/system/operating_system.h"
#include "vorn/build_settings_defaults.h"

#if defined(Q_OS_WIN)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vorn {

using platform::Completion;
using platform::Error;

struct DiagnosticLogService::State {
  platform::StandardFolders folders;
  Clock clock;
  QString directory;
  bool initialized = false;
  platform::SerialQueue queue;
  // The most recently queued line; the export waits for it.
  Completion<void> lastWrite;
  // The first failure goes to standard error; the program goes on without its log.
  bool failureReported = false;
};

namespace {

using LogState = DiagnosticLogService::State;

LogFields runtimeFields() {
  const auto system = platform::OperatingSystem::current();
  return LogFields{
      {"version", build_defaults::kVersionName}, {"build", build_defaults::kVersionCode},
      {"os", system.name.toStdString()},         {"osVersion", system.version.toStdString()},
      {"locale", system.locale.toStdString()},
  };
}

void syncToDisk(QFile& file) {
#if defined(Q_OS_WIN)
  const bool synced = ::_commit(file.handle()) == 0;
#else
  const bool synced = ::fdatasync(file.handle()) == 0;
#endif
  if (!synced) {
    throw Error(QStringLiteral("Cannot flush ") + file.fileName() + QStringLiteral(": ") +
                qt_error_string(errno));
  }
}

// The file ends inside a line: an earlier append was cut short (a full disk, a
// window that died while writing). Only a plain file is looked at.
bool endsInsideALine(const QString& path) {
  const QFileInfo info(path);
  if (!info.isFile() || info.size() <= 0) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !file.seek(info.size() - 1)) {
    return false;
  }
  char last = '\n';
  return file.getChar(&last) && last != '\n';
}

// Appends the whole line with one write and waits until it is on disk. After
// a cut line the new one starts on a line of its own.
void appendLine(const QString& path, QByteArray line) {
  if (endsInsideALine(path)) line.prepend('\n');
  QFile file(path);
  if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) {
    throw Error(QStringLiteral("Cannot open ") + path + QStringLiteral(": ") + file.errorString());
  }
  if (file.write(line) != line.size()) {
    throw Error(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
  }
  syncToDisk(file);
}

// Runs file work on a worker while this window holds the log lock, so no line
// or rotation of another window lands in between. The lock is let go on the
// worker as soon as the work ends, failures included.
template <class Work, class R = std::invoke_result_t<Work&>>
QCoro::Task<R> underLogLock(QString folder, Work work) {
  // QCoro's tasks cannot carry std::monostate; a void work gives true.
  using Value = std::conditional_t<std::is_void_v<R>, bool, R>;
  const QString lockPath = diagnosticLogLockPath(folder);
  const auto shared = std::make_shared<Work>(std::move(work));
  const auto runLocked = [shared]() -> Value {
    if constexpr (std::is_void_v<R>) {
      (*shared)();
      return true;
    } else {
      return (*shared)();
    }
  };

  // Usually the lock is free: one trip to a worker does everything.
  const auto attempt = [lockPath, runLocked]() -> std::optional<Value> {
    const platform::FileLockGuard held = platform::FileLock::tryAcquire(lockPath);
    if (!held.holdsLock()) return std::nullopt;
    return runLocked();
  };
  QCoro::Task<std::optional<Value>> attempting = platform::runOnWorker(attempt);
  std::optional<Value> done = co_await attempting;

  if (!done) {
    // Another window writes: wait for the lock without holding a pool thread
    // (and without a limit), then work.
    platform::FileLockGuard lock = co_await platform::FileLock::acquire(lockPath);
    auto locked = [runLocked, lock = std::move(lock)]() mutable -> Value {
      const platform::FileLockGuard held = std::move(lock);
      return runLocked();
    };
    QCoro::Task<Value> running = platform::runOnWorker(std::move(locked));
    done.emplace(co_await running);
  }
  if constexpr (!std::is_void_v<R>) co_return std::move(*done);
}

// Only the clock is read here; the masking, the append and its sync, the
// rotation and the pruning run on a worker.
QCoro::Task<void> writeLine(std::shared_ptr<LogState> state, DiagnosticEntry entry) {
  if (!state->initialized || state->directory.isEmpty()) co_return;
  const QString folder = state->directory;
  const auto now = state->clock();
  auto append = [folder, now, entry = std::move(entry)] {
    const QString logPath = diagnosticLogFilePath(folder, formatLocalDate(now));
    appendLine(logPath, formatDiagnosticLine(now, entry));
    rotateDiagnosticLogIfNeeded(logPath, folder);
  };
  QCoro::Task<void> appending = underLogLock(folder, std::move(append));
  co_await appending;
}

// A log that cannot be written (a full disk, a broken folder) is said once;
// later failures go only to the callers of their lines.
void reportFailureOnce(LogState& state, const std::exception_ptr& failure) {
  if (state.failureReported) return;
  state.failureReported = true;
  qWarning().noquote() << QStringLiteral("vorn_desktop: the diagnostic log cannot be written: ") +
                              platform::errorText(failure);
}

QCoro::Task<void> settleInto(std::shared_ptr<LogState> state, QCoro::Task<void> work,
                             Completion<void> done) {
  try {
    co_await work;
    done.complete();
  } catch (...) {
    reportFailureOnce(*state, std::current_exception());
    done.fail(std::current_exception());
  }
}

QCoro::Task<void> queueLine(std::shared_ptr<LogState> state, DiagnosticEntry entry) {
  Completion<void> written;
  state->lastWrite = written;
  // Dropped on purpose: the settling frame lives until the line is written.
  settleInto(
      state, state->queue.run([state, entry = std::move(entry)]() { return writeLine(state, entry); }),
      written);
  co_await written;
}

DiagnosticEntry infoEntry(QString message, LogFields fields = {}) {
  return {DiagnosticLevel::info, std::move(message), std::move(fields), {}, {}};
}

// Built outside the coroutines: GCC mishandles braced JSON literals inside co_await expressions.
LogFields stageFields(const char* stage) { return LogFields{{"stage", stage}}; }

LogFields exportFields(std::int64_t size, std::size_t fileCount, const QString& destination) {
  return LogFields{
      {"size", size}, {"fileCount", fileCount}, {"destination", destination.toStdString()}};
}

QCoro::Task<void> initialize(std::shared_ptr<LogState> state) {
  if (state->initialized) co_return;
  const QString folder = diagnosticLogFolder(state->folders);
  if (!QDir().mkpath(folder)) {
    const auto failure =
        std::make_exception_ptr(Error(QStringLiteral("Cannot create the folder ") + folder));
    reportFailureOnce(*state, failure);
    std::rethrow_exception(failure);
  }
  state->directory = folder;
  state->initialized = true;

  co_await queueLine(state, infoEntry(QStringLiteral("启动阶段：诊断日志目录初始化完成"),
                                      stageFields("diagnostic_log_directory_ready")));
  co_await queueLine(state, infoEntry(QStringLiteral("启动阶段：运行环境信息读取开始"),
                                      stageFields("runtime_fields_start")));
  co_await queueLine(state, infoEntry(QStringLiteral("应用启动"), runtimeFields()));
  const auto prune = [folder] { pruneDiagnosticLogFiles(folder); };
  QCoro::Task<void> pruning = underLogLock(folder, prune);
  try {
    co_await pruning;
  } catch (...) {
    reportFailureOnce(*state, std::current_exception());
    throw;
  }
}

QString exportWorkingFolder(const LogState& state) {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(state.clock().time_since_epoch());
  return state.folders.temporary + QStringLiteral("/zelk-export-") +
         QString::number(micros.count());
}

QCoro::Task<std::vector<StagedDiagnosticFile>> stageUnderLock(std::shared_ptr<LogState> state,
                                                              QString workingFolder) {
  auto copy = [logFolder = state->directory,
               crashFolder = platform::crashDumpFolder(state->folders), workingFolder] {
    return stageDiagnosticFiles(collectDiagnosticFiles(logFolder, crashFolder), workingFolder);
  };
  QCoro::Task<std::vector<StagedDiagnosticFile>> copying =
      underLogLock(state->directory, std::move(copy));
  co_return co_await copying;
}

QString exportDialogFolder(const platform::StandardFolders& folders) {
  for (const QString& folder : {folders.downloads, folders.documents}) {
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  }
  return QDir::homePath();
}

QCoro::Task<std::optional<QString>> exportArchive(std::shared_ptr<LogState> state,
                                                  SaveFileChooser chooseDestination) {
  if (!state->initialized) co_await initialize(state);
  const Completion<void> queuedBefore = state->lastWrite;
  co_await queuedBefore;

  SaveFileRequest request{QStringLiteral("导出诊断日志和崩溃文件"),
                          QStringLiteral("zelk-diagnostics-") + formatLocalDate(state->clock()) +
                              QStringLiteral(".zip"),
                          {QStringLiteral("zip")},
                          exportDialogFolder(state->folders)};
  const std::optional<QString> destination = co_await chooseDestination(std::move(request));
  if (!destination || destination->isEmpty()) co_return std::nullopt;

  // The copies are made as a step of the line queue under the log lock, so no
  // line or rotation of either window lands in the middle; packing them runs
  // after, on a worker, while lines go on.
  const QString workingFolder = exportWorkingFolder(*state);
  const std::function<QCoro::Task<std::vector<StagedDiagnosticFile>>()> stage =
      [state, workingFolder] { return stageUnderLock(state, workingFolder); };
  const std::vector<StagedDiagnosticFile> staged = co_await state->queue.run(stage);
  const auto pack = [staged, workingFolder, destination = *destination] {
    return packDiagnosticArchive(staged, workingFolder, destination);
  };
  QCoro::Task<std::int64_t> packing = platform::runOnWorker(pack);
  const std::int64_t size = co_await packing;
  co_await queueLine(state, infoEntry(QStringLiteral("诊断文件已导出"),
                                      exportFields(size, staged.size(), *destination)));
  co_return destination;
}

}  // namespace

DiagnosticLogService::DiagnosticLogService(platform::StandardFolders folders, Clock clock)
    : state_(std::make_shared<LogState>()) {
  state_->folders = std::move(folders);
  state_->clock = clock ? std::move(clock) : Clock(&std::chrono::system_clock::now);
  state_->lastWrite.complete();
}

DiagnosticLogService::~DiagnosticLogService() = default;

QCoro::Task<void> DiagnosticLogService::init() { return initialize(state_); }

QCoro::Task<void> DiagnosticLogService::info(QString message, LogFields fields) {
  return queueLine(state_, infoEntry(std::move(message), std::move(fields)));
}

QCoro::Task<void> DiagnosticLogService::warning(QString message, LogFields fields) {
  return queueLine(state_,
                   {DiagnosticLevel::warning, std::move(message), std::move(fields), {}, {}});
}

QCoro::Task<void> DiagnosticLogService::error(QString message, std::exception_ptr error,
                                              std::optional<QString> stackTrace, LogFields fields) {
  std::optional<QString> errorText;
  if (error) errorText = platform::errorText(error);
  return queueLine(state_, {DiagnosticLevel::error, std::move(message), std::move(fields),
                            std::move(errorText), std::move(stackTrace)});
}

QCoro::Task<std::optional<QString>> DiagnosticLogService::exportLogs(
    SaveFileChooser chooseDestination) {
  return exportArchive(state_, std::move(chooseDestination));
}

QString DiagnosticLogService::sanitizeForLog(const QString& text) {
  return vorn::sanitizeForLog(text);
}

bool DiagnosticLogService::isInitialized() const { return state_->initialized; }

QString DiagnosticLogService::directory() const { return state_->directory; }

}  // namespace vorn
