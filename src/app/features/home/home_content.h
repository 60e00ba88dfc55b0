#pragma once

#include <QSet>
#include <QString>
#include <initializer_list>
#include <optional>

#include "platform/core/json.h"

// What the home page reads from the home document and the recommendation
// pages: pure functions, no widgets.
namespace vorn::home {

inline constexpr const char* kDefaultLatestTitle = "近期开播";
inline constexpr const char* kDefaultGuessTitle = "猜你喜欢";
inline constexpr int kGuessPageSize = 20;
inline constexpr int kGuessMaxPages = 5;
inline constexpr int kGuessLimit = 20;
inline constexpr int kUnsortedOrder = 9999;

// The text form of the first key whose text, trimmed, is not empty (the text
// itself untrimmed); the fallback otherwise and for a source that is no map.
QString pickStr(const Json& source, std::initializer_list<const char*> keys,
                const QString& fallback = {});
// "vod_id", "id", "video_id": the first non-blank, trimmed; "" otherwise.
QString videoId(const Json& item);
// "data" → "content" when a non-empty list, else "content" when a list.
Json moduleContent(const Json& module);
bool hasModuleNamed(const Json& modules, const QString& title);
// "sortOrder", else "sort_order": integers as they are, reals truncated,
// texts parsed; 9999 otherwise.
int moduleSortOrder(const Json& module);
// The first of "list", "items", "videos", "vod_list", "content", "data" that
// is a list, when the data is a map.
Json extractRecommendItems(const Json& data);
// Items whose non-empty id is excluded are dropped; id-less ones stay.
Json removeVideosById(const Json& items, const QSet<QString>& excluded);

// The home document read for one load. Throws FormatError for a banner or
// module record that is not a map.
struct HomeDocument {
  Json banners = Json::array();
  Json serverModules = Json::array();  // entries {"name", "title", "videos"}
  QString latestTitle = QString::fromUtf8(kDefaultLatestTitle);
  bool latestVisible = true;
  // The latest part's own content when its data source is "custom" and it
  // has any; none means the latest list is fetched.
  std::optional<Json> customLatest;
  bool rankingVisible = true;
  QString guessTitle = QString::fromUtf8(kDefaultGuessTitle);
  bool guessVisible = true;
};
HomeDocument readHomeDocument(const std::optional<Json>& document);

// The module entry {"name": title, "title": title, "videos": videos}.
Json moduleEntry(const QString& title, const Json& videos);

// Collects the guess-you-like row page by page: at most 20 videos, excluded
// ids dropped, ids seen once, id-less items kept.
class GuessCollector {
 public:
  explicit GuessCollector(const Json& exclude);
  // Takes one page's data (none for a failed page); whether to ask for the
  // next page.
  bool addPage(const std::optional<Json>& data);
  const Json& result() const { return result_; }
  bool full() const;

 private:
  Json result_ = Json::array();
  QSet<QString> excluded_;
  QSet<QString> seen_;
};

// Row steps: floor((W - 32) / 216) x 216 for a window W wide; next moves by
// that step held within 100..500 and stops at the end, previous moves by the
// whole step.
int rowStep(int windowWidth);
double nextRowOffset(double offset, int step, double maxExtent);
double previousRowOffset(double offset, int step, double maxExtent);

}  // namespace vorn::home
