#pragma once

#include <QString>
#include <optional>

namespace vorn::platform {

// The decoded picture's parameters as the engine reports them. Every member is
// absent until the engine knows it.
struct VideoParams {
  std::optional<QString> pixelFormat;
  std::optional<int> width;  // decoded size
  std::optional<int> height;
  std::optional<int> displayWidth;  // size after the pixel aspect is applied
  std::optional<int> displayHeight;
  std::optional<double> aspect;
  std::optional<int> rotate;

  bool operator==(const VideoParams&) const = default;
};

}  // namespace vorn::platform
