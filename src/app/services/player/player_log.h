#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <exception>
#include <memory>

#include "app/services/log/diagnostic_log_line.h"

namespace vorn {

class DiagnosticLogService;

// Where the player's diagnostic lines go: the window's diagnostic log while the
// window lives. Work of a player that outlives its window (a release still
// queued, a switch still waiting) holds this object, not the log, and writes
// nothing once the window closed it.
class PlayerLog {
 public:
  // Null: no lines.
  explicit PlayerLog(DiagnosticLogService* log = nullptr);
  virtual ~PlayerLog();

  PlayerLog(const PlayerLog&) = delete;
  PlayerLog& operator=(const PlayerLog&) = delete;

  // Ends when the line is written; fails when it could not be. After close()
  // (or without a log) ends at once.
  virtual QCoro::Task<void> write(DiagnosticLevel level, QString message, LogFields fields,
                                  std::exception_ptr error = nullptr);
  // The window's log is going away.
  void close() { log_ = nullptr; }

  // Writes without waiting; a failed write is dropped.
  void post(DiagnosticLevel level, const QString& message, LogFields fields,
            std::exception_ptr error = nullptr);

 private:
  DiagnosticLogService* log_;
};

}  // namespace vorn
