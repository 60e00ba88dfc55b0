#include "app/utils/history_resume.h"

#include <QStringList>
#include <cmath>

#include "platform/core/json.h"

namespace vorn::history_resume {

namespace {

const Json* present(const Json& entry, const char* key) {
  if (!entry.is_object()) return nullptr;
  const auto it = entry.find(key);
  return it == entry.end() || it->is_null() ? nullptr : &*it;
}

QString textOf(const Json* value) {
  if (!value || value->is_null()) return QString();
  if (value->is_string()) return QString::fromStdString(value->get<std::string>());
  return QString::fromStdString(value->dump());
}

// The first of the keys whose text is not empty.
QString firstText(const Json& entry, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const QString text = textOf(present(entry, key));
    if (!text.isEmpty()) return text;
  }
  return QString();
}

}  // namespace

qint64 historyInt(const Json* value) {
  if (!value || value->is_null()) return 0;
  if (value->is_number_integer()) {
    return value->is_number_unsigned() ? static_cast<qint64>(value->get<quint64>())
                                       : value->get<qint64>();
  }
  if (value->is_number_float()) {
    const double number = value->get<double>();
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return 0;
    return static_cast<qint64>(number);
  }
  bool ok = false;
  const qint64 parsed = textOf(value).trimmed().toLongLong(&ok);
  return ok ? parsed : 0;
}

qint64 intField(const Json& entry, const char* key, const char* alternative) {
  const Json* value = present(entry, key);
  return historyInt(value ? value : present(entry, alternative));
}

QString formatPosition(qint64 positionMs) {
  const qint64 totalSeconds = positionMs / 1000;
  const qint64 hours = totalSeconds / 3600;
  const qint64 minutes = totalSeconds / 60;
  const qint64 seconds = totalSeconds - minutes * 60;
  const auto twoDigits = [](qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  if (hours < 1) return QString::number(minutes) + QLatin1Char(':') + twoDigits(seconds);
  return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes - hours * 60) +
         QLatin1Char(':') + twoDigits(seconds);
}

std::optional<Json> firstResumableEntry(const Json& history) {
  if (!history.is_array()) return std::nullopt;
  for (const Json& entry : history) {
    if (!entry.is_object()) continue;
    const qint64 position = intField(entry, "positionMs", "position_ms");
    if (position <= kMinimumPositionMs) continue;
    const qint64 duration = intField(entry, "durationMs", "duration_ms");
    const bool finished = duration >= 1 && double(position) / double(duration) >= kFinishedShare;
    if (!finished) return entry;
  }
  return std::nullopt;
}

QString titleOf(const Json& entry) {
  const QString title = firstText(entry, {"title", "vodName"});
  return title.isEmpty() ? QStringLiteral("未知影片") : title;
}

QString detailOf(const Json& entry) {
  QStringList parts;
  const QString episode = firstText(entry, {"episodeTitle", "episode_title"});
  if (!episode.isEmpty()) parts << episode;
  parts << QStringLiteral("观看至 ") + formatPosition(intField(entry, "positionMs", "position_ms"));
  return parts.join(QStringLiteral(" · "));
}

QString posterOf(const Json& entry) { return firstText(entry, {"poster", "thumbnailUrl"}); }

}  // namespace vorn::history_resume
