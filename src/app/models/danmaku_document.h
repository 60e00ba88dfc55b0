#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "app/models/danmaku_item.h"
#include "platform/core/json_fwd.h"

namespace vorn {

class DanmakuDocument;
// Documents are shared by reference and never changed; a new document is a new pointer.
using DanmakuDocumentPtr = std::shared_ptr<const DanmakuDocument>;

// The danmaku of one episode, ordered by time in seconds.
class DanmakuDocument {
 public:
  static constexpr int kMaxItems = 20000;
  static constexpr int kMaxPerSecond = 12;
  static constexpr unsigned kSampleSeed = 5132120;
  static constexpr int kMaxEnvelopeObjects = 4;

  explicit DanmakuDocument(std::vector<DanmakuItem> items);

  // The one empty document.
  static const DanmakuDocumentPtr& empty();

  // Any decoded JSON value; always gives a document (malformed items are skipped).
  static DanmakuDocumentPtr fromJson(const vorn::Json& json);

  const std::vector<DanmakuItem>& items() const { return items_; }
  bool isEmpty() const { return items_.empty(); }

  // Items with from <= timeSeconds <= to, in order; with maxItems only the last ones. A view
  // into the document, valid while the document lives.
  std::span<const DanmakuItem> inRange(double from, double to,
                                       std::optional<int> maxItems = std::nullopt) const;

  // Index of the first item at or after `t` / after `t` (the item count when none).
  std::size_t lowerBound(double t) const;
  std::size_t upperBound(double t) const;

  // The unit decision on items sorted by raw time: seconds or milliseconds for the whole document
  // (fewer than three items keep their own per-item times).
  static std::vector<DanmakuItem> normalizeTimestamps(std::vector<DanmakuItem> items);

 private:
  std::vector<DanmakuItem> items_;
};

}  // namespace vorn
