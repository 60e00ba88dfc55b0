#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace vorn {

// Reads an ISO-8601 date or date and time in extended form: "2020-01-01",
// "2020-01-01T08:30", "2020-01-01 08:30:15.250", optionally followed by "Z" or
// an offset ("+08:00", "+0800", "+08"). A space may stand for the "T". Without
// a zone the time is local time; a date alone is local midnight. Up to six
// digits of fractions are read (to the millisecond). Surrounding white space
// is ignored. Nothing for any other text or an impossible date.
std::optional<QDateTime> parseIsoDateTime(const QString& text);

// ISO-8601 texts of an instant to the millisecond, followed by three more
// digits when its microseconds are not zero: in UTC with "Z"
// ("2024-05-01T08:30:15.250Z"), or in local time without a zone designator.
QString isoUtcText(std::chrono::system_clock::time_point time);
QString isoLocalText(std::chrono::system_clock::time_point time);

}  // namespace vorn
