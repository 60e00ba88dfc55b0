#pragma once

namespace vorn {

// What the clear-cache action managed to empty.
struct CacheClearResult {
  bool imageCacheCleared = false;   // the on-disk cache of network images
  bool updateCacheCleared = false;  // the update downloads (true when there were none)
};

}  // namespace vorn
