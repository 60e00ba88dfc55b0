#pragma once

namespace vorn {

// Opening and ending skip of one video: lengths in whole seconds (0 turns
// that skip off) and whether each skip happens without asking.
struct VideoSkipSettings {
  int openingSeconds = 30;
  int endingSeconds = 60;
  bool autoSkipOpening = false;
  bool autoSkipEnding = false;

  bool operator==(const VideoSkipSettings&) const = default;
};

}  // namespace vorn
