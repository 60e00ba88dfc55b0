#include "app/features/search/search_results_rules.h"

#include <algorithm>

#include "app/theme/search_metrics.h"
#include "app/utils/json_text.h"
#include "platform/core/json.h"

namespace vorn {

namespace {

// The first of "vod_name", "name", "title" that is not blank, trimmed and in
// lower case; "" when none is (or the item is no map).
QString rankingTitleOf(const Json& item) {
  return jsonFirstText(item, {"vod_name", "name", "title"}, JsonText::trimmed)
      .value_or(QString())
      .toLower();
}

int matchRank(const QString& title, const QString& query) {
  if (title == query) return 0;
  if (title.startsWith(query)) return 1;
  if (title.contains(query)) return 2;
  return 3;
}

Json mapsOnly(const Json& list) {
  Json maps = Json::array();
  for (const Json& item : list) {
    if (item.is_object()) maps.push_back(item);
  }
  return maps;
}

}  // namespace

Json sortSearchResults(const Json& items, const QString& query) {
  if (!items.is_array()) return Json::array();
  const QString wanted = query.trimmed().toLower();
  if (wanted.isEmpty()) return items;
  std::vector<std::pair<int, std::size_t>> order;
  order.reserve(items.size());
  for (std::size_t index = 0; index < items.size(); ++index) {
    order.emplace_back(matchRank(rankingTitleOf(items[index]), wanted), index);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& left, const auto& right) { return left.first < right.first; });
  Json sorted = Json::array();
  for (const auto& [rank, index] : order) sorted.push_back(items[index]);
  return sorted;
}

Json searchBatchOf(const Json& reply) {
  if (reply.is_array()) return mapsOnly(reply);
  if (!reply.is_object()) return Json::array();
  if (const auto list = reply.find("list"); list != reply.end()) {
    return list->is_array() ? mapsOnly(*list) : Json::array();
  }
  if (const auto data = reply.find("data"); data != reply.end()) {
    if (data->is_array()) return mapsOnly(*data);
    if (data->is_object()) {
      const auto inner = data->find("list");
      if (inner != data->end() && inner->is_array()) return mapsOnly(*inner);
    }
  }
  return Json::array();
}

std::optional<qint64> searchCategoryId(const Json& category) {
  if (!category.is_object()) return std::nullopt;
  for (const char* key : {"type_id", "id"}) {
    const auto found = category.find(key);
    if (found == category.end()) continue;
    if (found->is_number_integer()) return found->get<qint64>();
    bool ok = false;
    const qint64 value = jsonTextForm(*found).value_or(QString()).toLongLong(&ok);
    if (ok) return value;
  }
  return std::nullopt;
}

QString searchCategoryLabel(const Json& category) {
  if (!category.is_object()) return {};
  for (const char* key : {"type_name", "name", "title"}) {
    const auto found = category.find(key);
    if (found == category.end()) continue;
    const QString text = jsonTextForm(*found).value_or(QString()).trimmed();
    if (!text.isEmpty()) return text;
  }
  return {};
}

Json searchCategoriesOf(const Json& reply) {
  Json categories = Json::array();
  if (!reply.is_array()) return categories;
  for (const Json& entry : reply) {
    const std::optional<qint64> id = searchCategoryId(entry);
    if (entry.is_object() && id && *id >= 1) categories.push_back(entry);
  }
  return categories;
}

QStringList searchYearOptions(int currentYear) {
  QStringList years;
  for (int offset = 0; offset < metrics::search::kResultsYears; ++offset) {
    years << QString::number(currentYear - offset);
  }
  return years;
}

const QStringList& searchAreaOptions() {
  static const QStringList areas = {"中国大陆", "中国香港", "中国台湾", "美国", "日本",
                                    "韩国",     "英国",     "法国",     "德国", "其他"};
  return areas;
}

const std::vector<std::pair<QString, QString>>& searchSortOptions() {
  static const std::vector<std::pair<QString, QString>> options = {
      {"relevance", "相关度"}, {"time", "最新发布"}, {"score", "评分最高"},
      {"hot", "日热度"},       {"week_hot", "周热度"}};
  return options;
}

}  // namespace vorn
