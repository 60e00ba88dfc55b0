#pragma once

// Sizes of texts that come from outside (the service, a user), in logical pixels.
namespace vorn::metrics {

// The most a label of such a text asks for; it is cut with an ellipsis below that.
inline constexpr int kTextPreferredWidthMax = 640;

}  // namespace vorn::metrics
