#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "app/services/log/diagnostic_log_line.h"
#include "platform/folders/standard_folders.h"

namespace vorn {

// What the export asks the save-file dialog for.
struct SaveFileRequest {
  QString title;
  QString proposedName;
  QStringList extensions;  // without the dot
  // Where the dialog opens: the user's downloads folder, the documents folder
  // when there is none, else the home folder.
  QString folder;
};

// Shows a save-file dialog; gives the chosen path, or nothing when cancelled.
using SaveFileChooser = std::function<QCoro::Task<std::optional<QString>>(SaveFileRequest)>;

// The window's diagnostic log: lines in daily files "zelk-YYYY-MM-DD.log" in
// the folder "logs" of the application-support folder, masked, rotated at
// 2 MiB to "….log.1", pruned to 7 files and 20 MiB, and packed with the host's
// crash dumps on request.
//
// One object per window. Both windows write into the same files: each line is
// appended (and the file rotated) under an exclusive lock on "zelk-logs.lock",
// waited for without blocking the event loop. A window's lines are written one
// after another in call order; the time stamp and the day's file are taken
// when a line is written, not when it is queued.
//
// Lines queued before init() are dropped. Each write gives a task that ends
// when its line is written (or dropped) and fails with the file-system error
// when writing it failed; callers may await it or drop it, and a failure never
// stops later lines. Queued lines are still written when the service object is
// destroyed first.
//
// The log is best effort: its first failure (of init() or of a line) is
// written once to standard error, "vorn_desktop: the diagnostic log cannot be
// written: <error>"; nothing else of the program waits on a log that cannot
// be written.
class DiagnosticLogService {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  // The clock gives the time of each line and file; the system clock by default.
  explicit DiagnosticLogService(platform::StandardFolders folders, Clock clock = {});
  ~DiagnosticLogService();

  DiagnosticLogService(const DiagnosticLogService&) = delete;
  DiagnosticLogService& operator=(const DiagnosticLogService&) = delete;

  // Creates the log folder, writes the start-up lines (with the runtime
  // fields) and prunes the folder. Runs once; later calls do nothing. Fails
  // with the failure of any of those steps.
  QCoro::Task<void> init();

  QCoro::Task<void> info(QString message, LogFields fields = {});
  QCoro::Task<void> warning(QString message, LogFields fields = {});
  // The error is written in its text form (platform::errorText).
  QCoro::Task<void> error(QString message, std::exception_ptr error = nullptr,
                          std::optional<QString> stackTrace = std::nullopt, LogFields fields = {});

  // Asks for a zip file and packs the log files and the crash dumps into it
  // (the dumps under "crashes/"); gives the chosen path, or nothing when the
  // user cancelled. Waits for every line queued before it first, and fails
  // with that line's failure. The chosen file is replaced only by a complete
  // archive: a failed export leaves an existing file as it was.
  QCoro::Task<std::optional<QString>> exportLogs(SaveFileChooser chooseDestination);

  // The masking step, for texts written elsewhere (the debug console).
  static QString sanitizeForLog(const QString& text);

  bool isInitialized() const;
  // The log folder; empty until init() created it.
  QString directory() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vorn
