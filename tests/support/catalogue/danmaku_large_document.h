#pragma once

#include <QtGlobal>

#include "platform/core/json.h"

namespace vorn::testing {

// The item list of a busy episode of several minutes: thousands of comments of varied length,
// bursts of more than twelve a second, both item forms, colours as numbers and "#hex" texts,
// positions as words and digits, some font sizes. The same for every call with the same video
// and episode.
vorn::Json largeDanmakuDocument(qint64 vodId, int episodeIndex);

}  // namespace vorn::testing
