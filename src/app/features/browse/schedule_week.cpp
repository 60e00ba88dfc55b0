#include "app/features/browse/schedule_week.h"

#include <QStringList>
#include <algorithm>

#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn::schedule {

namespace {

constexpr qint64 kDaySeconds = 24 * 60 * 60;

Json valueOrNull(const Json& item, const char* key) {
  const auto found = item.find(key);
  return found == item.end() ? Json() : *found;
}

Json scoreOf(const Json& item) {
  const Json score = valueOrNull(item, "vod_score");
  if (score.is_null()) return score;
  if (!score.is_number()) throw platform::FormatError("schedule: vod_score is not a number");
  return score.get<double>();
}

}  // namespace

SevenDays sevenDaysAround(const QDateTime& now) {
  SevenDays days;
  for (int index = 0; index < 7; ++index) days[index] = now.addSecs((index - 3) * kDaySeconds);
  return days;
}

Json scheduleEntry(const Json& item) {
  if (!item.is_object()) throw platform::FormatError("schedule: an item is not a map");
  Json remark = valueOrNull(item, "remark");
  if (remark.is_null()) remark = "";
  Json typeId = valueOrNull(item, "type_id");
  if (typeId.is_null()) typeId = 0;
  Json entry = Json::object();
  entry["vod_id"] = valueOrNull(item, "vod_id");
  entry["vod_name"] = valueOrNull(item, "vod_name");
  entry["vod_pic"] = valueOrNull(item, "vod_pic");
  entry["remark"] = std::move(remark);
  entry["vod_year"] = valueOrNull(item, "vod_year");
  entry["vod_area"] = valueOrNull(item, "vod_area");
  entry["vod_class"] = valueOrNull(item, "vod_class");
  entry["vod_score"] = scoreOf(item);
  entry["type_id"] = std::move(typeId);
  return entry;
}

ScheduleData parseScheduleReply(const Json& data) {
  ScheduleData parsed;
  for (int weekday = 1; weekday <= 7; ++weekday) {
    std::vector<Json>& entries = parsed[weekday];
    const auto found = data.find(std::to_string(weekday));
    if (found == data.end()) continue;
    if (!found->is_array()) throw platform::FormatError("schedule: a day is not a list");
    for (const Json& item : *found) entries.push_back(scheduleEntry(item));
  }
  return parsed;
}

const std::vector<Json>& entriesOn(const ScheduleData& data, const QDateTime& date) {
  static const std::vector<Json> kNone;
  const auto found = data.find(date.date().dayOfWeek());
  return found == data.end() ? kNone : found->second;
}

int weekCount(const ScheduleData& data) {
  int count = 0;
  for (const auto& [weekday, entries] : data) count += static_cast<int>(entries.size());
  return count;
}

bool isSameDay(const QDateTime& first, const QDateTime& second) {
  return first.date() == second.date();
}

QString dateLabel(const QDateTime& date, const QDateTime& now) {
  if (isSameDay(date, now.addSecs(-kDaySeconds))) return QStringLiteral("昨天");
  if (isSameDay(date, now)) return QStringLiteral("今天");
  if (isSameDay(date, now.addSecs(kDaySeconds))) return QStringLiteral("明天");
  static const QStringList kWeekdays = {
      QStringLiteral("周一"), QStringLiteral("周二"), QStringLiteral("周三"), QStringLiteral("周四"),
      QStringLiteral("周五"), QStringLiteral("周六"), QStringLiteral("周日")};
  return kWeekdays.at(date.date().dayOfWeek() - 1);
}

QString formatDate(const QDateTime& date) {
  return QStringLiteral("%1-%2")
      .arg(date.date().month(), 2, 10, QLatin1Char('0'))
      .arg(date.date().day(), 2, 10, QLatin1Char('0'));
}

QString formatFullDate(const QDateTime& date, const QDateTime& now) {
  return QStringLiteral("%1月%2日 %3")
      .arg(date.date().month())
      .arg(date.date().day())
      .arg(dateLabel(date, now));
}

QString weekRange(const SevenDays& days) {
  const QDate first = days.front().date();
  const QDate last = days.back().date();
  return QStringLiteral("%1月%2日 - %3月%4日")
      .arg(first.month())
      .arg(first.day())
      .arg(last.month())
      .arg(last.day());
}

int tabStripOffset(int index, int windowWidth, int maxExtent) {
  const double target = index * 96.0 - windowWidth / 2.0 + 48;
  return static_cast<int>(std::clamp(target, 0.0, static_cast<double>(std::max(0, maxExtent))));
}

Json cardCopy(const Json& entry) {
  Json copy = entry;
  const auto remark = entry.find("remark");
  if (remark != entry.end() && remark->is_string() && !remark->get<std::string>().empty()) {
    copy["vod_remarks"] = *remark;
  }
  return copy;
}

}  // namespace vorn::schedule
