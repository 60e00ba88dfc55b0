#include "app/services/log/diagnostic_log_line.h"

#include <QDateTime>
#include <cmath>

#include "app/utils/log_masking.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

struct LocalTime {
  QDateTime dateTime;  // to the millisecond
  int extraMicroseconds;
};

LocalTime toLocal(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  const auto micros = duration_cast<microseconds>(time.time_since_epoch());
  const auto millis = floor<milliseconds>(micros);
  return {QDateTime::fromMSecsSinceEpoch(millis.count(), Qt::LocalTime),
          static_cast<int>((micros - millis).count())};
}

QString dateText(const QDate& date) {
  return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

// JSON has no text for NaN or the infinities; nlohmann would write them as null.
void requireFiniteNumbers(const LogFields& value) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    throw platform::FormatError("Fields cannot be written as JSON: a number is not finite");
  }
  if (value.is_structured()) {
    for (const auto& item : value) requireFiniteNumbers(item);
  }
}

QString fieldsJson(const LogFields& fields) {
  requireFiniteNumbers(fields);
  try {
    return QString::fromStdString(fields.dump());
  } catch (const nlohmann::json::exception& error) {
    throw platform::FormatError(std::string("Fields cannot be written as JSON: ") + error.what());
  }
}

bool hasFields(const LogFields& fields) { return !fields.is_null() && !fields.empty(); }

}  // namespace

QString toString(DiagnosticLevel level) {
  switch (level) {
    case DiagnosticLevel::info:
      return QStringLiteral("INFO");
    case DiagnosticLevel::warning:
      return QStringLiteral("WARN");
    case DiagnosticLevel::error:
      break;
  }
  return QStringLiteral("ERROR");
}

QString formatLocalTimestamp(std::chrono::system_clock::time_point time) {
  const LocalTime local = toLocal(time);
  const QTime clock = local.dateTime.time();
  QString text = dateText(local.dateTime.date()) + QString::asprintf("T%02d:%02d:%02d.%03d",
                                                                     clock.hour(), clock.minute(),
                                                                     clock.second(), clock.msec());
  if (local.extraMicroseconds != 0) text += QString::asprintf("%03d", local.extraMicroseconds);
  return text;
}

QString formatLocalDate(std::chrono::system_clock::time_point time) {
  return dateText(toLocal(time).dateTime.date());
}

QByteArray formatDiagnosticLine(std::chrono::system_clock::time_point time,
                                const DiagnosticEntry& entry) {
  // The fields are turned into JSON first, so a failure leaves nothing half built.
  const std::optional<QString> fields =
      hasFields(entry.fields) ? std::optional(fieldsJson(entry.fields)) : std::nullopt;
  QString line = formatLocalTimestamp(time) + QStringLiteral(" [") + toString(entry.level) +
                 QStringLiteral("] ") + sanitizeForLog(entry.message);
  if (fields) line += QStringLiteral(" | ") + sanitizeForLog(*fields);
  if (entry.error) line += QStringLiteral(" | error=") + sanitizeForLog(*entry.error);
  if (entry.stackTrace) line += QLatin1Char('\n') + sanitizeForLog(*entry.stackTrace);
  line += QLatin1Char('\n');
  return line.toUtf8();
}

}  // namespace vorn
