#pragma once

#include <cstdint>

#include "platform/core/json_fwd.h"

namespace vorn {

// The most points a captcha track may carry to the service.
inline constexpr int kMaxCaptchaTrackPoints = 100;

// A track point: {"x": the knob's offset in logical pixels, "t": ms since 1970}.
vorn::Json captchaTrackPoint(double x, std::int64_t epochMs);

// The track as sent: at most 100 points kept as they are; a longer one
// thinned to exactly 100 (the first; round(j × s) for j = 1..98 with
// s = (n − 2) / 98; the last). Rounding takes halves away from zero.
vorn::Json thinCaptchaTrack(const vorn::Json& track);

// The angle as sent, in whole degrees, halves away from zero.
int roundCaptchaAngle(double degrees);

}  // namespace vorn
