#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <map>
#include <vector>

#include "platform/core/json_fwd.h"

namespace vorn::schedule {

// Weekday (1 Monday .. 7 Sunday) to that day's entries.
using ScheduleData = std::map<int, std::vector<Json>>;
using SevenDays = std::array<QDateTime, 7>;

// now + (i - 3) x 24 hours: exact 24-hour steps, not calendar days, so a
// daylight-saving change near midnight can skip a date or repeat one.
SevenDays sevenDaysAround(const QDateTime& now);

// The "data" map of the schedule reply: keys "1".."7" (others ignored), each a
// list of items. Fails with FormatError when a day is not a list, an item is
// not a map or a "vod_score" is neither a number nor null.
ScheduleData parseScheduleReply(const Json& data);
Json scheduleEntry(const Json& item);

const std::vector<Json>& entriesOn(const ScheduleData& data, const QDateTime& date);
int weekCount(const ScheduleData& data);

bool isSameDay(const QDateTime& first, const QDateTime& second);
// "昨天", "今天", "明天" around now, else the weekday name.
QString dateLabel(const QDateTime& date, const QDateTime& now);
// "MM-dd".
QString formatDate(const QDateTime& date);
// "M月d日 " + the date label.
QString formatFullDate(const QDateTime& date, const QDateTime& now);
// "M月d日 - M月d日" of the first and last day.
QString weekRange(const SevenDays& days);

// The tab strip's offset that centres tab `index` in a window `windowWidth`
// wide, within 0..maxExtent.
int tabStripOffset(int index, int windowWidth, int maxExtent);

// The entry as a poster card shows it: the remark under the key the card reads.
Json cardCopy(const Json& entry);

}  // namespace vorn::schedule
