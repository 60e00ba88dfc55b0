#include "app/services/sync/watch_history_items.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "app/utils/iso_date_time.h"
#include "app/utils/json_text.h"
#include "platform/core/json.h"

namespace vorn::watch_history_items {

using Json = vorn::Json;
using history_entries::readInteger;

namespace {

// The first member of the keys that is present and not null.
Json firstPresentField(const Json& item, std::initializer_list<const char*> keys) {
  const Json* value = jsonFirstPresent(item, keys);
  return value ? *value : Json();
}

QString fieldTextOf(const Json& value) { return jsonTextForm(value).value_or(QString()); }

QString typeName(const QString& code) {
  if (code == QStringLiteral("1")) return QStringLiteral("电影");
  if (code == QStringLiteral("2")) return QStringLiteral("电视剧");
  if (code == QStringLiteral("3")) return QStringLiteral("综艺");
  if (code == QStringLiteral("4")) return QStringLiteral("动漫");
  return {};
}

qint64 wholeSeconds(qint64 milliseconds) { return milliseconds / 1000; }

// Seconds as milliseconds, held within the integer range.
qint64 milliseconds(qint64 seconds) {
  constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
  return std::clamp(seconds, -limit, limit) * 1000;
}

qint64 watchedAtMs(const Json& time) {
  if (!time.is_string()) return 0;
  const auto parsed = parseIsoDateTime(QString::fromStdString(time.get<std::string>()));
  return parsed ? parsed->toMSecsSinceEpoch() : 0;
}

}  // namespace

QString videoIdOf(const Json& item) {
  return jsonFirstText(item, {"vodId", "vod_id", "videoId", "video_id", "id"}, JsonText::trimmed)
      .value_or(QString());
}

int typeCode(const QString& type) {
  const QString lower = type.toLower();
  if (lower == QStringLiteral("movie") || lower == QStringLiteral("电影")) return 1;
  if (lower == QStringLiteral("tv") || lower == QStringLiteral("电视剧")) return 2;
  if (lower == QStringLiteral("variety") || lower == QStringLiteral("综艺")) return 3;
  if (lower == QStringLiteral("anime") || lower == QStringLiteral("动漫")) return 4;
  return 0;
}

Json uploadItem(const HistoryEntryFields& fields, std::chrono::system_clock::time_point now) {
  Json item = Json::object();
  item["vodId"] = fields.videoId.toStdString();
  item["vodName"] = fields.title.toStdString();
  item["thumbnailUrl"] = fields.poster.value_or(QString()).toStdString();
  item["vodType"] = typeCode(fields.type.value_or(QString()));
  item["sourceIndex"] = QString::number(fields.sourceIndex.value_or(0)).toStdString();
  item["sourceCode"] = fields.sourceCode.value_or(QString()).toStdString();
  item["episodeIndex"] = QString::number(fields.episodeIndex.value_or(0)).toStdString();
  item["lastWatchTime"] = isoUtcText(now).toStdString();
  const qint64 durationMs = fields.durationMs.value_or(0);
  // Never past the end of a media of known duration.
  qint64 positionMs = fields.positionMs.value_or(0);
  if (durationMs > 0) positionMs = std::min(positionMs, durationMs);
  item["progress"] = wholeSeconds(positionMs);
  item["duration"] = wholeSeconds(durationMs);
  return item;
}

Json localEntry(const Json& serverItem) {
  const QString episode =
      fieldTextOf(firstPresentField(serverItem, {"episodeIndex", "episode_index"}));
  const Json sourceIndex = firstPresentField(serverItem, {"sourceIndex", "source_index"});
  Json entry = Json::object();
  entry["videoId"] = videoIdOf(serverItem).toStdString();
  entry["title"] =
      fieldTextOf(firstPresentField(serverItem, {"vodName", "vod_name", "title"})).toStdString();
  entry["poster"] = fieldTextOf(firstPresentField(serverItem, {"thumbnailUrl", "thumbnail_url",
                                                               "cover", "poster"}))
                        .toStdString();
  entry["type"] =
      typeName(fieldTextOf(firstPresentField(serverItem, {"vodType", "vod_type"}))).toStdString();
  entry["episodeTitle"] =
      episode.isEmpty()
          ? std::string()
          : QStringLiteral("第%1集").arg(readInteger(Json(episode.toStdString())) + 1).toStdString();
  entry["sourceIndex"] = sourceIndex.is_null() ? "0" : fieldTextOf(sourceIndex).toStdString();
  entry["sourceCode"] =
      fieldTextOf(firstPresentField(serverItem, {"sourceCode", "source_code"})).toStdString();
  entry["episodeIndex"] = episode.toStdString();
  const qint64 durationMs = milliseconds(readInteger(
      firstPresentField(serverItem, {"duration", "durationSeconds", "duration_seconds"})));
  qint64 positionMs = milliseconds(readInteger(
      firstPresentField(serverItem, {"progress", "progressSeconds", "progress_seconds"})));
  // The service may hold a progress past the end; the local history never does.
  if (durationMs > 0) positionMs = std::min(positionMs, durationMs);
  entry["positionMs"] = positionMs;
  entry["durationMs"] = durationMs;
  entry["watchedAt"] =
      watchedAtMs(firstPresentField(serverItem, {"lastWatchTime", "last_watch_time"}));
  return entry;
}

}  // namespace vorn::watch_history_items
