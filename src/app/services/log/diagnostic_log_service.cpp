#include "app/services/log/diagnostic_log_service.h"

#include <QDir>
#include <QFile>
#include <utility>

#include "app/services/log/diagnostic_log_export.h"
#include "app/services/log/diagnostic_log_files.h"
#include "app/utils/log_masking.h"
#include "platform/async/completion.h"
#include "platform/async/serial_queue.h"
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
};

namespace {

using State = DiagnosticLogService::State;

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

// Appends the whole line with one write and waits until it is on disk.
void appendLine(const QString& path, const QByteArray& line) {
  QFile file(path);
  if (!file.open(QIODevice::Append | QIODevice::Unbuffered)) {
    throw Error(QStringLiteral("Cannot open ") + path + QStringLiteral(": ") + file.errorString());
  }
  if (file.write(line) != line.size()) {
    throw Error(QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString());
  }
  syncToDisk(file);
}

QCoro::Task<void> writeLine(std::shared_ptr<State> state, DiagnosticEntry entry) {
  if (!state->initialized || state->directory.isEmpty()) co_return;
  const QString folder = state->directory;
  const auto now = state->clock();
  const QString logPath = diagnosticLogFilePath(folder, formatLocalDate(now));
  const QByteArray line = formatDiagnosticLine(now, entry);

  // Held until the end of the step, failures included; the wait has no limit.
  const platform::FileLockGuard lock =
      co_await platform::FileLock::acquire(diagnosticLogLockPath(folder));
  appendLine(logPath, line);
  rotateDiagnosticLogIfNeeded(logPath, folder);
}

QCoro::Task<void> settleInto(QCoro::Task<void> work, Completion<void> done) {
  try {
    co_await work;
    done.complete();
  } catch (...) {
    done.fail(std::current_exception());
  }
}

QCoro::Task<void> queueLine(std::shared_ptr<State> state, DiagnosticEntry entry) {
  Completion<void> written;
  state->lastWrite = written;
  // Dropped on purpose: the settling frame lives until the line is written.
  settleInto(
      state->queue.run([state, entry = std::move(entry)]() { return writeLine(state, entry); }),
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

QCoro::Task<void> initialize(std::shared_ptr<State> state) {
  if (state->initialized) co_return;
  const QString folder = diagnosticLogFolder(state->folders);
  if (!QDir().mkpath(folder)) throw Error(QStringLiteral("Cannot create the folder ") + folder);
  state->directory = folder;
  state->initialized = true;

  co_await queueLine(state, infoEntry(QStringLiteral("启动阶段：诊断日志目录初始化完成"),
                                      stageFields("diagnostic_log_directory_ready")));
  co_await queueLine(state, infoEntry(QStringLiteral("启动阶段：运行环境信息读取开始"),
                                      stageFields("runtime_fields_start")));
  co_await queueLine(state, infoEntry(QStringLiteral("应用启动"), runtimeFields()));
  pruneDiagnosticLogFiles(folder);
}

QString exportWorkingFolder(const State& state) {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(state.clock().time_since_epoch());
  return state.folders.temporary + QStringLiteral("/zelk-export-") +
         QString::number(micros.count());
}

QCoro::Task<std::optional<QString>> exportArchive(std::shared_ptr<State> state,
                                                  SaveFileChooser chooseDestination) {
  if (!state->initialized) co_await initialize(state);
  const Completion<void> queuedBefore = state->lastWrite;
  co_await queuedBefore;

  SaveFileRequest request{QStringLiteral("导出诊断日志和崩溃文件"),
                          QStringLiteral("zelk-diagnostics-") + formatLocalDate(state->clock()) +
                              QStringLiteral(".zip"),
                          {QStringLiteral("zip")}};
  const std::optional<QString> destination = co_await chooseDestination(std::move(request));
  if (!destination || destination->isEmpty()) co_return std::nullopt;

  const std::vector<DiagnosticFile> files =
      collectDiagnosticFiles(state->directory, platform::crashDumpFolder(state->folders));
  const std::int64_t size =
      writeDiagnosticArchive(files, exportWorkingFolder(*state), *destination);
  co_await queueLine(state, infoEntry(QStringLiteral("诊断文件已导出"),
                                      exportFields(size, files.size(), *destination)));
  co_return destination;
}

}  // namespace

DiagnosticLogService::DiagnosticLogService(platform::StandardFolders folders, Clock clock)
    : state_(std::make_shared<State>()) {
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
