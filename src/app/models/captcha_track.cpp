#include "app/models/captcha_track.h"

#include <cmath>
#include <cstddef>

#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {

Json captchaTrackPoint(double x, std::int64_t epochMs) {
  Json point = Json::object();
  point["x"] = x;
  point["t"] = epochMs;
  return point;
}

Json thinCaptchaTrack(const Json& track) {
  if (!track.is_array()) throw platform::FormatError("the captcha track is not a list");
  const std::size_t n = track.size();
  if (n <= static_cast<std::size_t>(kMaxCaptchaTrackPoints)) return track;
  const int inner = kMaxCaptchaTrackPoints - 2;
  const double step = static_cast<double>(n - 2) / inner;
  Json thinned = Json::array();
  thinned.push_back(track.front());
  for (int j = 1; j <= inner; ++j) {
    thinned.push_back(track.at(static_cast<std::size_t>(std::round(j * step))));
  }
  thinned.push_back(track.back());
  return thinned;
}

int roundCaptchaAngle(double degrees) { return static_cast<int>(std::round(degrees)); }

}  // namespace vorn
