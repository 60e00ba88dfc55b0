#include "app/utils/iso_date_time.h"

#include <QRegularExpression>

namespace vorn {

std::optional<QDateTime> parseIsoDateTime(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,6}))?)?)"
      R"((Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
  const QRegularExpressionMatch match = pattern.match(text.trimmed());
  if (!match.hasMatch()) return std::nullopt;

  const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
  if (!date.isValid()) return std::nullopt;

  int hour = 0, minute = 0, second = 0, millisecond = 0;
  if (match.hasCaptured(4)) {
    hour = match.captured(4).toInt();
    minute = match.captured(5).toInt();
    if (match.hasCaptured(6)) second = match.captured(6).toInt();
    if (match.hasCaptured(7))
      millisecond = match.captured(7).leftJustified(3, u'0').left(3).toInt();
  }
  const QTime time(hour, minute, second, millisecond);
  if (!time.isValid()) return std::nullopt;

  const QString zone = match.captured(8);
  if (zone.isEmpty()) {
    const QDateTime local(date, time, Qt::LocalTime);
    if (!local.isValid()) return std::nullopt;
    return local;
  }
  int offsetSeconds = 0;
  if (zone != QStringLiteral("Z")) {
    const QString digits = QString(zone.mid(1)).remove(u':');
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59) return std::nullopt;
    offsetSeconds = (hours * 60 + minutes) * 60 * (zone.startsWith(u'-') ? -1 : 1);
  }
  const QDateTime zoned(date, time, Qt::OffsetFromUTC, offsetSeconds);
  if (!zoned.isValid()) return std::nullopt;
  return zoned;
}

namespace {

QString isoText(std::chrono::system_clock::time_point time, Qt::TimeSpec spec) {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
  const qint64 millis = micros / 1000 - (micros % 1000 < 0 ? 1 : 0);
  const qint64 extraMicros = micros - millis * 1000;
  const QDateTime instant = QDateTime::fromMSecsSinceEpoch(millis, spec);
  QString text = instant.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (extraMicros != 0) text += QStringLiteral("%1").arg(extraMicros, 3, 10, QLatin1Char('0'));
  if (spec == Qt::UTC) text += QLatin1Char('Z');
  return text;
}

}  // namespace

QString isoUtcText(std::chrono::system_clock::time_point time) { return isoText(time, Qt::UTC); }

QString isoLocalText(std::chrono::system_clock::time_point time) {
  return isoText(time, Qt::LocalTime);
}

}  // namespace vorn
