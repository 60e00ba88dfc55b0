#include "app/models/danmaku_document.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "platform/core/json.h"

namespace vorn {
namespace {

// The list inside the envelope objects, or null when there is none within their depth.
const Json* envelopedList(const Json& json) {
  static constexpr const char* kKeys[] = {"danmuku", "danmaku", "comments", "items",
                                          "list",    "result",  "data"};
  const Json* at = &json;
  for (int opened = 0; at->is_object() && opened < DanmakuDocument::kMaxEnvelopeObjects;
       ++opened) {
    const Json* inner = nullptr;
    for (const char* key : kKeys) {
      const auto found = at->find(key);
      if (found != at->end() && !found->is_null()) {
        inner = &*found;
        break;
      }
    }
    if (inner == nullptr) break;
    at = inner;
  }
  return at->is_array() ? at : nullptr;
}

// Reservoir sample of the readable items, the same for every read of one document.
std::vector<DanmakuItem> sampledItems(const Json& list) {
  std::vector<DanmakuItem> kept;
  kept.reserve(std::min<std::size_t>(list.size(), DanmakuDocument::kMaxItems));
  std::mt19937_64 random(DanmakuDocument::kSampleSeed);
  std::uint64_t accepted = 0;
  for (const Json& element : list) {
    try {
      DanmakuItem item = DanmakuItem::fromJson(element);
      ++accepted;
      if (kept.size() < std::size_t(DanmakuDocument::kMaxItems)) {
        kept.push_back(std::move(item));
        continue;
      }
      const std::uint64_t j = std::uniform_int_distribution<std::uint64_t>(0, accepted - 1)(random);
      if (j < std::uint64_t(DanmakuDocument::kMaxItems)) kept[std::size_t(j)] = std::move(item);
    } catch (const std::exception&) {
      // An unreadable item is skipped and not counted.
    }
  }
  return kept;
}

std::vector<DanmakuItem> thinnedPerSecond(std::vector<DanmakuItem> items) {
  std::vector<DanmakuItem> kept;
  kept.reserve(items.size());
  double second = -1;
  int inSecond = 0;
  for (DanmakuItem& item : items) {
    const double whole = std::floor(item.timeSeconds());
    if (whole != second) {
      second = whole;
      inSecond = 0;
    }
    if (inSecond >= DanmakuDocument::kMaxPerSecond) continue;
    ++inSecond;
    kept.push_back(std::move(item));
  }
  return kept;
}

}  // namespace

DanmakuDocument::DanmakuDocument(std::vector<DanmakuItem> items) : items_(std::move(items)) {}

const DanmakuDocumentPtr& DanmakuDocument::empty() {
  static const DanmakuDocumentPtr kEmpty =
      std::make_shared<const DanmakuDocument>(std::vector<DanmakuItem>{});
  return kEmpty;
}

DanmakuDocumentPtr DanmakuDocument::fromJson(const Json& json) {
  const Json* list = envelopedList(json);
  if (list == nullptr) return empty();
  std::vector<DanmakuItem> items = sampledItems(*list);
  std::stable_sort(items.begin(), items.end(), [](const DanmakuItem& a, const DanmakuItem& b) {
    return a.rawTime() < b.rawTime();
  });
  items = normalizeTimestamps(std::move(items));
  // Short documents keep per-item units, which can reorder them: ranges need seconds order.
  std::stable_sort(items.begin(), items.end(), [](const DanmakuItem& a, const DanmakuItem& b) {
    return a.timeSeconds() < b.timeSeconds();
  });
  return std::make_shared<const DanmakuDocument>(thinnedPerSecond(std::move(items)));
}

std::vector<DanmakuItem> DanmakuDocument::normalizeTimestamps(std::vector<DanmakuItem> items) {
  const std::size_t n = items.size();
  if (n < 3) return items;
  std::vector<double> gaps;
  for (std::size_t i = 1; i < std::min<std::size_t>(n, 100); ++i) {
    const double gap = items[i].rawTime() - items[i - 1].rawTime();
    if (gap > 0) gaps.push_back(gap);
  }
  std::sort(gaps.begin(), gaps.end());
  const double medianGap = gaps.empty() ? 0 : gaps[gaps.size() / 2];
  const double p90 = items[n * 9 / 10].rawTime();
  const bool milliseconds = p90 > 100000 || (n >= 100 && medianGap > 100);
  for (DanmakuItem& item : items) {
    item = item.copyWithTimeSeconds(milliseconds ? item.rawTime() / 1000 : item.rawTime());
  }
  return items;
}

std::size_t DanmakuDocument::lowerBound(double t) const {
  return std::size_t(std::partition_point(items_.begin(), items_.end(),
                                          [t](const DanmakuItem& item) {
                                            return item.timeSeconds() < t;
                                          }) -
                     items_.begin());
}

std::size_t DanmakuDocument::upperBound(double t) const {
  return std::size_t(std::partition_point(items_.begin(), items_.end(),
                                          [t](const DanmakuItem& item) {
                                            return item.timeSeconds() <= t;
                                          }) -
                     items_.begin());
}

std::span<const DanmakuItem> DanmakuDocument::inRange(double from, double to,
                                                      std::optional<int> maxItems) const {
  if (items_.empty() || to < items_.front().timeSeconds()) return {};
  std::size_t lo = lowerBound(from);
  const std::size_t hi = upperBound(to);
  if (lo >= hi) return {};
  if (maxItems && *maxItems >= 0 && std::size_t(*maxItems) < hi - lo) lo = hi - std::size_t(*maxItems);
  return std::span<const DanmakuItem>(items_.data() + lo, hi - lo);
}

}  // namespace vorn
