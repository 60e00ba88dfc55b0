#include "app/features/library/history_screen_rules.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "app/utils/json_text.h"

namespace vorn::history_screen {

namespace {

// The text of the first present value of the keys, else the fallback.
QString historyText(const Json& entry, std::initializer_list<const char*> keys,
                    const QString& fallback = {}) {
  const Json* value = jsonFirstPresent(entry, keys);
  if (value == nullptr) return fallback;
  return jsonTextForm(*value).value_or(fallback);
}

qint64 historyNumber(const Json& entry, std::initializer_list<const char*> keys) {
  const Json* value = jsonFirstPresent(entry, keys);
  return value == nullptr ? 0 : jsonLenientInteger(*value);
}

QString twoDigits(qint64 value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

}  // namespace

EntryView readEntry(const Json& entry) {
  EntryView view;
  view.title = historyText(entry, {"title", "vodName"}, QStringLiteral("未知影片"));
  view.episode = historyText(entry, {"episodeTitle", "episode_title"});
  view.poster = historyText(entry, {"poster", "thumbnailUrl"});
  view.source = historyText(entry, {"source"});
  view.positionMs = historyNumber(entry, {"positionMs", "position_ms"});
  view.durationMs = historyNumber(entry, {"durationMs", "duration_ms"});
  view.watchedAtMs = historyNumber(entry, {"watchedAt", "watched_at"});
  return view;
}

QString videoIdOf(const Json& entry) {
  return jsonFirstText(entry, {"videoId", "video_id", "vodId", "vod_id", "id"}, JsonText::trimmed)
      .value_or(QString());
}

QString formatDuration(qint64 ms) {
  const qint64 totalSeconds = ms / 1000;
  const qint64 hours = totalSeconds / 3600;
  const qint64 minutes = totalSeconds % 3600 / 60;
  const qint64 seconds = totalSeconds % 60;
  if (hours <= 0) return QString::number(minutes) + QLatin1Char(':') + twoDigits(seconds);
  return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
         twoDigits(seconds);
}

QString progressText(qint64 positionMs, qint64 durationMs) {
  if (positionMs > 0 && durationMs > 0) {
    // An entry stored past its media's end (the service's history may hold
    // one) reads as watched to the end.
    const qint64 shownMs = std::min(positionMs, durationMs);
    const auto percent =
        static_cast<qint64>(std::llround(double(shownMs) / double(durationMs) * 100.0));
    return formatDuration(shownMs) + QStringLiteral(" / ") + formatDuration(durationMs) +
           QStringLiteral(" · ") + QString::number(percent) + QLatin1Char('%');
  }
  if (positionMs > 0) return QStringLiteral("观看至 ") + formatDuration(positionMs);
  return {};
}

std::optional<double> progressFraction(qint64 positionMs, qint64 durationMs) {
  if (positionMs <= 0 || durationMs <= 0) return std::nullopt;
  return std::min(1.0, double(positionMs) / double(durationMs));
}

QString watchedLabel(qint64 watchedAtMs, const QDateTime& now) {
  if (watchedAtMs <= 0) return {};
  const QDateTime watched = QDateTime::fromMSecsSinceEpoch(watchedAtMs).toLocalTime();
  constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;
  const qint64 days = (now.toMSecsSinceEpoch() - watchedAtMs) / kDayMs;
  const QString clock =
      twoDigits(watched.time().hour()) + QLatin1Char(':') + twoDigits(watched.time().minute());
  if (days == 0) return QStringLiteral("今天 ") + clock;
  if (days == 1) return QStringLiteral("昨天 ") + clock;
  if (days >= 7) {
    return QString::number(watched.date().month()) + QLatin1Char('-') +
           QString::number(watched.date().day());
  }
  return QString::number(days) + QStringLiteral("天前");
}

Json openedVideo(const Json& entry) {
  Json video = entry.is_object() ? entry : Json::object();
  const EntryView view = readEntry(entry);
  video["title"] = view.title.toStdString();
  video["poster"] = view.poster.toStdString();
  return video;
}

}  // namespace vorn::history_screen
