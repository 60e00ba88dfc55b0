#include "app/features/home/home_content.h"

#include <algorithm>
#include <cmath>

#include "app/theme/browse_metrics.h"
#include "app/utils/json_text.h"
#include "platform/core/errors.h"

namespace vorn::home {

namespace bm = metrics::browse;

namespace {

bool isVisible(const Json& part) {
  if (!part.is_object()) return true;
  const auto found = part.find("visible");
  return found == part.end() || !(found->is_boolean() && !found->get<bool>());
}

const Json* member(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &*found;
}

Json readBanners(const Json& document) {
  Json banners = Json::array();
  const Json* list = member(document, "banners");
  if (list == nullptr || !list->is_array()) return banners;
  for (const Json& record : *list) {
    if (!record.is_object()) throw platform::FormatError("banner record is not a map");
    const QString image = pickStr(record, {"banner_url", "image_url", "slide_image_url"});
    if (image.isEmpty()) continue;
    Json copy = record;
    copy["image_url"] = image.toStdString();
    banners.push_back(std::move(copy));
  }
  return banners;
}

Json readServerModules(const Json& document) {
  Json modules = Json::array();
  const Json* list = member(document, "modules");
  if (list == nullptr || !list->is_array()) return modules;
  std::vector<const Json*> shown;
  for (const Json& record : *list) {
    if (!record.is_object()) throw platform::FormatError("module record is not a map");
    if (!isVisible(record)) continue;
    shown.push_back(&record);
  }
  std::stable_sort(shown.begin(), shown.end(), [](const Json* left, const Json* right) {
    return moduleSortOrder(*left) < moduleSortOrder(*right);
  });
  for (const Json* record : shown) {
    const Json content = moduleContent(*record);
    if (content.empty()) continue;
    const QString name = pickStr(*record, {"name", "title", "module_name"});
    if (name.isEmpty()) continue;
    modules.push_back(moduleEntry(name, content));
  }
  return modules;
}

std::optional<Json> readCustomLatest(const Json& latest) {
  if (!latest.is_object()) return std::nullopt;
  const Json* source = member(latest, "dataSource");
  const Json* type = source != nullptr ? member(*source, "type") : nullptr;
  if (type == nullptr || jsonTextForm(*type).value_or(QString()).toLower() != QStringLiteral("custom")) {
    return std::nullopt;
  }
  const Json* content = member(latest, "content");
  if (content != nullptr && content->is_array() && !content->empty()) return *content;
  const Json* data = member(latest, "data");
  const Json* inner = data != nullptr ? member(*data, "content") : nullptr;
  if (inner != nullptr && inner->is_array() && !inner->empty()) return *inner;
  return std::nullopt;
}

}  // namespace

QString pickStr(const Json& source, std::initializer_list<const char*> keys,
                const QString& fallback) {
  if (!source.is_object()) return fallback;
  for (const char* key : keys) {
    const auto found = source.find(key);
    if (found == source.end()) continue;
    const std::optional<QString> text = jsonTextForm(*found);
    if (text && !text->trimmed().isEmpty()) return *text;
  }
  return fallback;
}

QString videoId(const Json& item) {
  if (!item.is_object()) return {};
  for (const char* key : {"vod_id", "id", "video_id"}) {
    const auto found = item.find(key);
    if (found == item.end()) continue;
    const QString text = jsonTextForm(*found).value_or(QString()).trimmed();
    if (!text.isEmpty()) return text;
  }
  return {};
}

Json moduleContent(const Json& module) {
  const Json* data = member(module, "data");
  const Json* inner = data != nullptr && data->is_object() ? member(*data, "content") : nullptr;
  if (inner != nullptr && inner->is_array() && !inner->empty()) return *inner;
  const Json* content = member(module, "content");
  if (content != nullptr && content->is_array()) return *content;
  return Json::array();
}

bool hasModuleNamed(const Json& modules, const QString& title) {
  if (title.isEmpty() || !modules.is_array()) return false;
  for (const Json& module : modules) {
    for (const char* key : {"name", "title"}) {
      const Json* value = member(module, key);
      if (value != nullptr && jsonTextForm(*value).value_or(QString()).trimmed() == title) return true;
    }
  }
  return false;
}

int moduleSortOrder(const Json& module) {
  const Json* value = member(module, "sortOrder");
  if (value == nullptr) value = member(module, "sort_order");
  if (value == nullptr) return kUnsortedOrder;
  if (value->is_number_integer()) {
    return static_cast<int>(std::clamp<qint64>(value->is_number_unsigned()
                                                   ? static_cast<qint64>(std::min<quint64>(value->get<quint64>(), INT32_MAX))
                                                   : value->get<qint64>(),
                                               INT32_MIN, INT32_MAX));
  }
  if (value->is_number_float()) {
    const double number = value->get<double>();
    if (!std::isfinite(number)) return kUnsortedOrder;
    return static_cast<int>(std::clamp(std::trunc(number), double(INT32_MIN), double(INT32_MAX)));
  }
  if (value->is_string()) {
    bool ok = false;
    const int parsed = QString::fromStdString(value->get<std::string>()).trimmed().toInt(&ok);
    if (ok) return parsed;
  }
  return kUnsortedOrder;
}

Json extractRecommendItems(const Json& data) {
  if (!data.is_object()) return Json::array();
  for (const char* key : {"list", "items", "videos", "vod_list", "content", "data"}) {
    const Json* value = member(data, key);
    if (value != nullptr && value->is_array()) return *value;
  }
  return Json::array();
}

Json removeVideosById(const Json& items, const QSet<QString>& excluded) {
  Json kept = Json::array();
  for (const Json& item : items) {
    const QString id = videoId(item);
    if (!id.isEmpty() && excluded.contains(id)) continue;
    kept.push_back(item);
  }
  return kept;
}

Json moduleEntry(const QString& title, const Json& videos) {
  Json entry = Json::object();
  entry["name"] = title.toStdString();
  entry["title"] = title.toStdString();
  entry["videos"] = videos;
  return entry;
}

HomeDocument readHomeDocument(const std::optional<Json>& document) {
  HomeDocument home;
  if (!document || !document->is_object()) return home;
  const Json& doc = *document;
  home.banners = readBanners(doc);
  home.serverModules = readServerModules(doc);
  if (const Json* latest = member(doc, "latest"); latest != nullptr && latest->is_object()) {
    home.latestTitle = pickStr(*latest, {"title"}, QString::fromUtf8(kDefaultLatestTitle));
    home.latestVisible = isVisible(*latest);
    home.customLatest = readCustomLatest(*latest);
  }
  if (const Json* ranking = member(doc, "hotRanking"); ranking != nullptr && ranking->is_object()) {
    home.rankingVisible = isVisible(*ranking);
  }
  if (const Json* guess = member(doc, "guessLike"); guess != nullptr && guess->is_object()) {
    home.guessTitle = pickStr(*guess, {"title"}, QString::fromUtf8(kDefaultGuessTitle));
    home.guessVisible = isVisible(*guess);
  }
  return home;
}

GuessCollector::GuessCollector(const Json& exclude) {
  if (!exclude.is_array()) return;
  for (const Json& item : exclude) {
    const QString id = videoId(item);
    if (!id.isEmpty()) excluded_.insert(id);
  }
}

bool GuessCollector::full() const { return result_.size() >= static_cast<size_t>(kGuessLimit); }

bool GuessCollector::addPage(const std::optional<Json>& data) {
  const Json items = data ? extractRecommendItems(*data) : Json::array();
  if (items.empty()) return false;
  const Json kept = excluded_.isEmpty() ? items : removeVideosById(items, excluded_);
  for (const Json& item : kept) {
    if (full()) break;
    const QString id = videoId(item);
    if (!id.isEmpty()) {
      if (seen_.contains(id)) continue;
      seen_.insert(id);
    }
    result_.push_back(item);
  }
  return items.size() >= static_cast<size_t>(kGuessPageSize) && !full();
}

int rowStep(int windowWidth) {
  const int pitch = bm::kHomeCardWidth + bm::kHomeCardGap;
  return std::max(0, (windowWidth - bm::kStepMargin) / pitch) * pitch;
}

double nextRowOffset(double offset, int step, double maxExtent) {
  return std::min(offset + std::clamp(step, bm::kHomeRowMinStep, bm::kHomeRowMaxStep), maxExtent);
}

double previousRowOffset(double offset, int step, double maxExtent) {
  return std::clamp(offset - step, 0.0, std::max(0.0, maxExtent));
}

}  // namespace vorn::home
