#pragma once

#include <QDateTime>
#include <chrono>

namespace vorn::testing {

// A point in local time, to the microsecond.
inline std::chrono::system_clock::time_point localTime(int year, int month, int day, int hour,
                                                       int minute, int second, int millisecond = 0,
                                                       int microsecond = 0) {
  const QDateTime local(QDate(year, month, day), QTime(hour, minute, second, millisecond),
                        Qt::LocalTime);
  return std::chrono::system_clock::time_point(
      std::chrono::milliseconds(local.toMSecsSinceEpoch()) +
      std::chrono::microseconds(microsecond));
}

}  // namespace vorn::testing
