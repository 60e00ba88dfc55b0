#pragma once

#include "platform/core/json.h"

namespace vorn::testing::catalogue_copies {

// The step between the ids of a sample video's copies: copy k of video v has
// the id v + k * kIdStep (the sample ids stay below it).
constexpr qint64 kIdStep = 100000;
// More copies than this make no list longer that a person would page through.
constexpr int kMostCopies = 100;

// Grows a catalogue document (before "{base}" is expanded) to `copies` times
// its sample content, the way a real service's catalogue is large: every
// video gets copies - 1 sequels with their own id, title, year, area, score,
// heat and update time; the schedule lists the copies on their originals'
// days; every live group the copies of its channels; every synchronised
// account a history and favourites of the copies, older than its own; and
// the notices, inbox and feedback history copies of their entries, older
// too. Everything is derived from the samples alone, so the same document
// and count give the same catalogue on every run. 1 changes nothing.
// Throws std::runtime_error for a count outside 1..kMostCopies.
void multiply(Json& document, int copies);

// The title of copy k (1 and up) of a video: a sequel's number for a film,
// a season for the others.
std::string copyTitle(const std::string& title, qint64 typeId, int copy);

}  // namespace vorn::testing::catalogue_copies
