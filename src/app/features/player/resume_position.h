#pragma once

#include <QtGlobal>

namespace vorn {

// A position within the last 10 s of a media of known duration, or past its
// end: playing on from it would end at once, so it counts as watched and
// playback starts from the beginning instead.
inline bool positionNearEnd(qint64 positionMs, qint64 durationMs) {
  constexpr qint64 kEndMarginMs = 10000;
  return durationMs > 0 && positionMs >= durationMs - kEndMarginMs;
}

}  // namespace vorn
