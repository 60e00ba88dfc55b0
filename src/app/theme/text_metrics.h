#pragma once

// Sizes of texts that come from outside (the service, a user), in logical pixels.
namespace vorn::metrics {

// The most a label of such a text asks for; it is cut with an ellipsis below that.
inline constexpr int kTextPreferredWidthMax = 640;
// The narrowest a wrapped service text is laid out at. Narrower, an unbroken run of
// thousands of letters takes seconds to break into its many lines.
inline constexpr int kTextMinimumWidth = 240;

}  // namespace vorn::metrics
