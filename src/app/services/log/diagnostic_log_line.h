#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>
#include "platform/core/json.h"
#include <optional>

namespace vorn {

enum class DiagnosticLevel { info, warning, error };

// "INFO", "WARN" or "ERROR".
QString toString(DiagnosticLevel level);

// A map from text keys to JSON values; null or an empty map means no fields.
using LogFields = vorn::Json;

// One diagnostic line before it is masked and dated.
struct DiagnosticEntry {
  DiagnosticLevel level = DiagnosticLevel::info;
  QString message;
  LogFields fields;
  std::optional<QString> error;       // the error's text form, when an error is given
  std::optional<QString> stackTrace;  // when a stack trace is given
};

// Local time "YYYY-MM-DDTHH:MM:SS.mmm", plus three digits of microseconds when
// those are not zero; no zone designator.
QString formatLocalTimestamp(std::chrono::system_clock::time_point time);

// The local date "YYYY-MM-DD" of `time`.
QString formatLocalDate(std::chrono::system_clock::time_point time);

// The line as written, UTF-8, ending in "\n":
//   <time> [<LEVEL>] <message>[ | <fields JSON>][ | error=<error>][\n<stack trace>]
// The message, the fields' JSON text, the error and the trace are each masked
// (sanitizeForLog). Fails with FormatError when the fields cannot be written
// as JSON (a non-finite number, a text that is not UTF-8).
QByteArray formatDiagnosticLine(std::chrono::system_clock::time_point time,
                                const DiagnosticEntry& entry);

}  // namespace vorn
