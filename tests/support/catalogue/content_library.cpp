#include "support/catalogue/content_library.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>
#include <stdexcept>

#include "support/catalogue/json_values.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;
using json_values::integer;
using json_values::integerOr;
using json_values::text;
using json_values::utf8;

const QString kEarlierYears = QStringLiteral("更早");

qint64 hits(const Json& record, const char* key) { return integerOr(record, key, 0); }

double score(const Json& record) {
  const Json& value = record.value("vod_score", Json());
  return value.is_number() ? value.get<double>() : 0.0;
}

QStringList names(const Json& record, const char* key) {
  QStringList result;
  for (const QString& part : text(record, key).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    result.append(part.trimmed());
  }
  return result;
}

// How well a video matches a keyword; 0 when it does not.
int relevance(const Json& record, const QString& keyword) {
  const QString needle = keyword.toCaseFolded();
  int best = 0;
  for (const char* key : {"vod_name", "vod_en"}) {
    const QString title = text(record, key).toCaseFolded();
    if (title.isEmpty()) continue;
    if (title == needle)
      best = std::max(best, 100);
    else if (title.startsWith(needle))
      best = std::max(best, 80);
    else if (title.contains(needle))
      best = std::max(best, 60);
  }
  for (const char* key : {"vod_actor", "vod_director"}) {
    for (const QString& person : names(record, key)) {
      const QString folded = person.toCaseFolded();
      if (folded == needle)
        best = std::max(best, 50);
      else if (folded.contains(needle))
        best = std::max(best, 40);
    }
  }
  if (text(record, "vod_class").toCaseFolded().contains(needle)) best = std::max(best, 20);
  // Everyday searches by language or region ("国语", "日本") find whole shelves.
  for (const char* key : {"vod_lang", "vod_area"}) {
    if (text(record, key).toCaseFolded() == needle) best = std::max(best, 15);
  }
  if (text(record, "vod_blurb").toCaseFolded().contains(needle) ||
      text(record, "vod_content").toCaseFolded().contains(needle)) {
    best = std::max(best, 10);
  }
  return best;
}

// A stable number for (seed, id), for orders that look shuffled.
quint32 mix(qint64 seed, qint64 id) {
  const QByteArray key = QByteArray::number(seed) + ':' + QByteArray::number(id);
  const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1);
  return (quint32(quint8(hash[0])) << 24) | (quint32(quint8(hash[1])) << 16) |
         (quint32(quint8(hash[2])) << 8) | quint32(quint8(hash[3]));
}

void sortBy(QList<const ContentLibrary::Video*>& videos, const QString& order) {
  const auto key = [&order](const ContentLibrary::Video* video) -> double {
    const Json& record = video->record;
    if (order == QStringLiteral("hot")) return double(hits(record, "vod_hits_day"));
    if (order == QStringLiteral("week_hot")) return double(hits(record, "vod_hits_week"));
    if (order == QStringLiteral("score")) return score(record);
    return 0.0;
  };
  std::stable_sort(videos.begin(), videos.end(), [&](const auto* left, const auto* right) {
    if (order == QStringLiteral("time")) {
      const QString leftTime = text(left->record, "updated_at");
      const QString rightTime = text(right->record, "updated_at");
      if (leftTime != rightTime) return leftTime > rightTime;
      return left->id > right->id;
    }
    const double leftKey = key(left);
    const double rightKey = key(right);
    if (leftKey != rightKey) return leftKey > rightKey;
    return left->id < right->id;
  });
}

// Clip names become file names in the media folder: plain names only.
QString clipName(const Json& value) {
  static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]+$"));
  const QString name = text(value);
  if (!plain.match(name).hasMatch()) {
    throw std::runtime_error("catalogue: clip names are letters, digits, '-' and '_': " +
                             utf8(name));
  }
  return name;
}

QStringList clipNames(const Json& value, const char* what) {
  if (value.is_null()) return {};
  if (!value.is_array()) {
    throw std::runtime_error(std::string("catalogue: ") + what + " must be a list");
  }
  QStringList result;
  for (const Json& element : value) result.append(clipName(element));
  return result;
}

}  // namespace

void ContentLibrary::load(const Json& document, const QString& baseUrl) {
  ++loads_;
  baseUrl_ = baseUrl;
  const Json clips = document.value("clips", Json::object());
  episodeClips_ = clipNames(clips.value("episodes", Json()), "clips.episodes");
  previewClips_ = clipNames(clips.value("previews", Json()), "clips.previews");
  liveClips_ = clipNames(clips.value("live", Json()), "clips.live");
  longClips_ = clipNames(clips.value("long", Json()), "clips.long");
  if (episodeClips_.isEmpty()) episodeClips_.append(QStringLiteral("sample-01"));

  categories_ = document.value("categories", Json::array());
  if (!categories_.is_array()) throw std::runtime_error("catalogue: \"categories\" must be a list");
  loadSources(document.value("sources", Json::object()));

  const Json& videos = document.value("videos", Json::array());
  if (!videos.is_array()) throw std::runtime_error("catalogue: \"videos\" must be a list");
  for (const Json& entry : videos) loadVideo(entry);

  home_ = document.value("home", Json::object());
  for (const Json& banner : home_.value("banners", Json::array())) {
    if (banner.contains("preview_clip")) clipName(banner["preview_clip"]);
  }
  schedule_ = document.value("schedule", Json::object());
  hot_ = document.value("hot_searches", Json::array());

  live_ = Json::object();
  live_["groups"] = Json::array();
  const Json live = document.value("live", Json::object());
  for (const Json& group : live.value("groups", Json::array())) {
    Json shownGroup = Json::object();
    shownGroup["name"] = group.value("name", Json());
    shownGroup["channels"] = Json::array();
    for (const Json& channel : group.value("channels", Json::array())) {
      const QString id = text(channel, "id");
      if (channel.contains("clip")) clipName(channel["clip"]);
      Json shown = Json::object();
      shown["id"] = utf8(id);
      shown["name"] = channel.value("name", Json());
      shown["originalUrl"] = utf8(baseUrl_ + QStringLiteral("/live/") + id);
      shown["sourceCode"] = channel.value("sourceCode", Json(""));
      shown["logo"] = utf8(baseUrl_ + QStringLiteral("/posters/channel-%1.png").arg(id));
      shown["group"] = group.value("name", Json());
      channelsByUrl_.insert(text(shown, "originalUrl"), channel);
      shownGroup["channels"].push_back(std::move(shown));
    }
    live_["groups"].push_back(std::move(shownGroup));
  }
}

void ContentLibrary::loadSources(const Json& sources) {
  if (!sources.is_object()) throw std::runtime_error("catalogue: \"sources\" must be an object");
  sources_ = sources;
}

void ContentLibrary::loadVideo(const Json& entry) {
  const qint64 id = integerOr(entry, "vod_id", 0);
  if (id < 1 || text(entry, "vod_name").isEmpty()) {
    throw std::runtime_error("catalogue: every video needs a \"vod_id\" and a \"vod_name\"");
  }
  if (videos_.count(id))
    throw std::runtime_error("catalogue: video " + std::to_string(id) + " appears twice");
  Video video{id, entry};
  if (entry.contains("clip")) videoClips_[id] = clipName(entry["clip"]);
  video.record["type_name"] = utf8(typeName(integerOr(entry, "type_id", 0)));
  video.record["vod_pic"] = utf8(baseUrl_ + QStringLiteral("/posters/%1.png").arg(id));
  video.record["play_sources"] = playSources(entry);

  const Json& sources = video.record["play_sources"];
  for (int sourceIndex = 0; sourceIndex < int(sources.size()); ++sourceIndex) {
    const Json& episodes = sources[sourceIndex]["episodes"];
    for (int episodeIndex = 0; episodeIndex < int(episodes.size()); ++episodeIndex) {
      episodesByUrl_.insert(text(episodes[episodeIndex], "url"),
                            Episode{id, sourceIndex, episodeIndex});
    }
  }
  videos_.emplace(id, std::move(video));
  order_.append(id);
}

Json ContentLibrary::playSources(const Json& entry) const {
  Json result = Json::array();
  const qint64 id = integerOr(entry, "vod_id", 0);
  const qint64 typeId = integerOr(entry, "type_id", 0);
  for (const Json& source : entry.value("sources", Json::array())) {
    const QString code = text(source, "code");
    const Json& known = sources_.value(utf8(code), Json::object());
    Json shown = Json::object();
    shown["source_code"] = utf8(code);
    shown["source_name"] = known.value("source_name", Json(utf8(code)));
    shown["access_level"] = known.value("access_level", Json("free"));
    if (known.contains("is_disabled")) shown["is_disabled"] = known["is_disabled"];
    if (known.contains("headers")) shown["headers"] = known["headers"];

    Json episodes = Json::array();
    const Json& given = source.value("episodes", Json(1));
    const qint64 count = given.is_array() ? qint64(given.size()) : integer(given).value_or(1);
    for (qint64 index = 0; index < count; ++index) {
      Json episode = given.is_array() ? given[index] : Json::object();
      if (!episode.contains("name")) {
        QString name;
        if (count == 1 && typeId == 1)
          name = QStringLiteral("正片");
        else if (typeId == 3)
          name = QStringLiteral("第%1期").arg(index + 1);
        else
          name = QStringLiteral("第%1集").arg(index + 1);
        episode["name"] = utf8(name);
      }
      episode["url"] =
          utf8(QStringLiteral("%1/play/%2/%3/%4").arg(baseUrl_).arg(id).arg(code).arg(index + 1));
      episodes.push_back(std::move(episode));
    }
    shown["episodes"] = std::move(episodes);
    result.push_back(std::move(shown));
  }
  return result;
}

const ContentLibrary::Video* ContentLibrary::video(qint64 id) const {
  const auto found = videos_.find(id);
  return found == videos_.end() ? nullptr : &found->second;
}

QList<const ContentLibrary::Video*> ContentLibrary::videos() const {
  QList<const Video*> result;
  for (qint64 id : order_) result.append(video(id));
  return result;
}

QString ContentLibrary::typeName(qint64 typeId) const {
  for (const Json& category : categories_) {
    if (integerOr(category, "type_id", 0) == typeId) return text(category, "type_name");
  }
  return {};
}

Json ContentLibrary::card(const Video& video) const {
  const Json& record = video.record;
  Json card = Json::object();
  card["vod_id"] = video.id;
  for (const char* key :
       {"vod_name", "vod_en", "vod_pic", "vod_remarks", "vod_year", "vod_area", "vod_class",
        "type_id", "type_name", "vod_score", "vod_blurb", "vod_actor", "vod_director"}) {
    card[key] = record.value(key, Json());
  }
  card["vod_hits"] = record.value("vod_hits_month", Json(0));
  return card;
}

Json ContentLibrary::detail(const Video& video) const {
  const Json& record = video.record;
  Json detail = card(video);
  for (const char* key :
       {"vod_content", "vod_lang", "vod_hits_day", "vod_hits_week", "vod_hits_month"}) {
    detail[key] = record.value(key, Json());
  }
  detail["vod_time"] = record.value("updated_at", Json());
  // The heat figure and the play count of the detail page.
  detail["heat_month"] = record.value("vod_hits_month", Json(0));
  detail["vod_play_count"] = hits(record, "vod_hits_day") + hits(record, "vod_hits_week") +
                             hits(record, "vod_hits_month");
  detail["play_sources"] = record["play_sources"];

  // Related: the same category, most shared genres first, then the most watched.
  const QStringList classes = text(record, "vod_class").split(QLatin1Char(','));
  QList<std::pair<int, const Video*>> candidates;
  for (const Video* other : videos()) {
    if (other->id == video.id) continue;
    if (integerOr(other->record, "type_id", 0) != integerOr(record, "type_id", 0)) continue;
    int shared = 0;
    for (const QString& otherClass : text(other->record, "vod_class").split(QLatin1Char(','))) {
      if (classes.contains(otherClass)) ++shared;
    }
    candidates.append({shared, other});
  }
  std::stable_sort(candidates.begin(), candidates.end(), [](const auto& left, const auto& right) {
    if (left.first != right.first) return left.first > right.first;
    return hits(left.second->record, "vod_hits_month") >
           hits(right.second->record, "vod_hits_month");
  });
  Json related = Json::array();
  for (const auto& [shared, other] : candidates) {
    if (related.size() >= 12) break;
    related.push_back(card(*other));
  }
  detail["related"] = std::move(related);

  detail["danmaku_api_base"] = utf8(baseUrl_ + QStringLiteral("/api/danmaku?videoUrl="));
  detail["use_danmaku_cloud_parse"] = false;
  Json priority = Json::array();
  for (const Json& source : record["play_sources"]) priority.push_back(source["source_code"]);
  detail["danmaku_source_priority"] = std::move(priority);
  return detail;
}

Json ContentLibrary::rankingEntry(const Video& video, int rank, const QString& board) const {
  const Json& record = video.record;
  const char* heatKey = board == QStringLiteral("day")    ? "vod_hits_day"
                        : board == QStringLiteral("week") ? "vod_hits_week"
                                                          : "vod_hits_month";
  Json entry = Json::object();
  entry["id"] = video.id;
  entry["vod_id"] = video.id;
  entry["name"] = record.value("vod_name", Json());
  entry["vod_name"] = record.value("vod_name", Json());
  entry["image"] = record.value("vod_pic", Json());
  entry["vod_pic"] = record.value("vod_pic", Json());
  entry["remarks"] = record.value("vod_remarks", Json());
  entry["year"] = record.value("vod_year", Json());
  entry["genres"] = record.value("vod_class", Json());
  entry["area"] = record.value("vod_area", Json());
  entry["blurb"] = record.value("vod_blurb", Json());
  entry["type_id"] = record.value("type_id", Json());
  entry["type_name"] = record.value("type_name", Json());
  entry["vod_score"] = record.value("vod_score", Json());
  entry["rank"] = rank;
  entry["rank_change"] = record.value("rank_change", Json(0));
  entry["is_new"] = record.value("is_new", Json(false));
  entry["heat_value"] = hits(record, heatKey);
  return entry;
}

Json ContentLibrary::scheduleEntry(const Video& video, const QString& remark) const {
  const Json& record = video.record;
  Json entry = Json::object();
  entry["vod_id"] = video.id;
  entry["vod_name"] = record.value("vod_name", Json());
  entry["vod_pic"] = record.value("vod_pic", Json());
  entry["remark"] = utf8(remark);
  entry["vod_year"] = record.value("vod_year", Json());
  entry["vod_area"] = record.value("vod_area", Json());
  entry["vod_class"] = record.value("vod_class", Json());
  entry["vod_score"] = record.value("vod_score", Json());
  entry["type_id"] = record.value("type_id", Json());
  return entry;
}

bool ContentLibrary::matchesYear(const Video& video, const QString& year) const {
  const QString videoYear = text(video.record, "vod_year");
  if (year != kEarlierYears) return videoYear == year;
  qint64 earliestListed = 0;
  for (const Json& category : categories_) {
    for (const Json& listed :
         category.value("filters", Json::object()).value("years", Json::array())) {
      const auto number = integer(listed);
      if (number && (earliestListed == 0 || *number < earliestListed)) earliestListed = *number;
    }
  }
  const auto number = integer(videoYear);
  return number && earliestListed > 0 && *number < earliestListed;
}

QList<const ContentLibrary::Video*> ContentLibrary::list(const VideoFilter& filter) const {
  QList<const Video*> result;
  for (const Video* video : videos()) {
    const Json& record = video->record;
    if (filter.typeId > 0 && integerOr(record, "type_id", 0) != filter.typeId) continue;
    if (!filter.area.isEmpty() && text(record, "vod_area") != filter.area) continue;
    if (!filter.videoClass.isEmpty() && !names(record, "vod_class").contains(filter.videoClass))
      continue;
    if (!filter.year.isEmpty() && !matchesYear(*video, filter.year)) continue;
    result.append(video);
  }
  sortBy(result, filter.sort);
  return result;
}

QList<const ContentLibrary::Video*> ContentLibrary::search(const SearchQuery& query) const {
  const QString keyword = query.keyword.trimmed();
  QList<std::pair<int, const Video*>> matches;
  if (keyword.isEmpty()) return {};
  for (const Video* video : videos()) {
    const Json& record = video->record;
    if (!query.typeIds.isEmpty() && !query.typeIds.contains(integerOr(record, "type_id", 0)))
      continue;
    if (!query.years.isEmpty() && !query.years.contains(text(record, "vod_year"))) continue;
    if (!query.areas.isEmpty() && !query.areas.contains(text(record, "vod_area"))) continue;
    const int match = relevance(record, keyword);
    if (match > 0) matches.append({match, video});
  }
  if (query.sort == QStringLiteral("relevance") || query.sort.isEmpty()) {
    std::stable_sort(matches.begin(), matches.end(), [](const auto& left, const auto& right) {
      if (left.first != right.first) return left.first > right.first;
      return hits(left.second->record, "vod_hits_month") >
             hits(right.second->record, "vod_hits_month");
    });
  }
  QList<const Video*> result;
  for (const auto& [match, video] : matches) result.append(video);
  if (query.sort != QStringLiteral("relevance") && !query.sort.isEmpty())
    sortBy(result, query.sort);
  return result;
}

QList<const ContentLibrary::Video*> ContentLibrary::byActor(const QString& actor) const {
  QList<const Video*> result;
  const QString wanted = actor.trimmed().toCaseFolded();
  if (wanted.isEmpty()) return result;
  for (const Video* video : videos()) {
    for (const QString& person : names(video->record, "vod_actor")) {
      if (person.toCaseFolded() == wanted) {
        result.append(video);
        break;
      }
    }
  }
  sortBy(result, QStringLiteral("time"));
  return result;
}

Json ContentLibrary::suggestions(const QString& keyword, int limit) const {
  SearchQuery query;
  query.keyword = keyword;
  Json list = Json::array();
  for (const Video* video : search(query)) {
    if (int(list.size()) >= limit) break;
    Json suggestion = Json::object();
    suggestion["vod_id"] = video->id;
    suggestion["name"] = video->record.value("vod_name", Json());
    suggestion["type_name"] = video->record.value("type_name", Json());
    suggestion["vod_pic"] = video->record.value("vod_pic", Json());
    suggestion["vod_year"] = video->record.value("vod_year", Json());
    list.push_back(std::move(suggestion));
  }
  return list;
}

std::optional<QList<const ContentLibrary::Video*>> ContentLibrary::ranking(
    const QString& board, qint64 categoryId) const {
  QString order;
  if (board == QStringLiteral("day"))
    order = QStringLiteral("hot");
  else if (board == QStringLiteral("week"))
    order = QStringLiteral("week_hot");
  else if (board == QStringLiteral("month"))
    order = QStringLiteral("month_hot");
  else
    return std::nullopt;
  QList<const Video*> result;
  for (const Video* video : videos()) {
    if (categoryId > 0 && integerOr(video->record, "type_id", 0) != categoryId) continue;
    result.append(video);
  }
  if (order == QStringLiteral("month_hot")) {
    std::stable_sort(result.begin(), result.end(), [](const Video* left, const Video* right) {
      return hits(left->record, "vod_hits_month") > hits(right->record, "vod_hits_month");
    });
  } else {
    sortBy(result, order);
  }
  return result;
}

Json ContentLibrary::schedule() const {
  Json days = Json::object();
  for (int day = 1; day <= 7; ++day) {
    const std::string key = std::to_string(day);
    Json entries = Json::array();
    for (const Json& item : schedule_.value(key, Json::array())) {
      const Video* found = video(integerOr(item, "vod_id", 0));
      if (!found) continue;
      QString remark = text(item, "remark");
      if (remark.isEmpty()) remark = text(found->record, "vod_remarks");
      entries.push_back(scheduleEntry(*found, remark));
    }
    days[key] = std::move(entries);
  }
  return days;
}

Json ContentLibrary::liveCatalogue() const { return live_; }

Json ContentLibrary::homepage() const {
  Json home = Json::object();
  Json banners = Json::array();
  for (const Json& banner : home_.value("banners", Json::array())) {
    const Video* found = video(integerOr(banner, "vod_id", 0));
    if (!found) continue;
    Json shown = card(*found);
    shown["name"] = found->record.value("vod_name", Json());
    shown["blurb"] = found->record.value("vod_blurb", Json());
    shown["banner_url"] = utf8(baseUrl_ + QStringLiteral("/posters/banner-%1.png").arg(found->id));
    const QString preview =
        banner.contains("preview_clip") ? clipName(banner["preview_clip"]) : QString();
    shown["tv_preview_video_url"] = preview.isEmpty() ? std::string() : utf8(mediaUrl(preview));
    banners.push_back(std::move(shown));
  }
  home["banners"] = std::move(banners);

  Json modules = Json::array();
  for (const Json& module : home_.value("modules", Json::array())) {
    Json shown = Json::object();
    shown["name"] = module.value("name", Json());
    shown["sortOrder"] = module.value("sortOrder", Json(9999));
    shown["visible"] = module.value("visible", Json(true));
    Json content = Json::array();
    for (const Json& id : module.value("vod_ids", Json::array())) {
      if (const Video* found = video(integer(id).value_or(0))) content.push_back(card(*found));
    }
    shown["content"] = std::move(content);
    modules.push_back(std::move(shown));
  }
  home["modules"] = std::move(modules);
  for (const char* part : {"latest", "hotRanking", "guessLike"}) {
    if (home_.contains(part)) home[part] = home_[part];
  }
  return home;
}

Json ContentLibrary::hotSearches() const {
  Json list = Json::array();
  int rank = 0;
  for (const Json& entry : hot_) {
    Json shown = Json::object();
    shown["keyword"] = entry.value("keyword", Json(""));
    shown["rank"] = ++rank;
    shown["heat"] = entry.value("heat", Json(qint64(100000 / rank)));
    list.push_back(std::move(shown));
  }
  return list;
}

QList<const ContentLibrary::Video*> ContentLibrary::recommendations(
    qint64 seed, const QSet<qint64>& preferredTypes) const {
  QList<const Video*> result = videos();
  std::stable_sort(result.begin(), result.end(), [&](const Video* left, const Video* right) {
    const bool leftPreferred = preferredTypes.contains(integerOr(left->record, "type_id", 0));
    const bool rightPreferred = preferredTypes.contains(integerOr(right->record, "type_id", 0));
    if (leftPreferred != rightPreferred) return leftPreferred;
    return mix(seed, left->id) < mix(seed, right->id);
  });
  return result;
}

std::optional<PlayTarget> ContentLibrary::resolve(const QString& url) const {
  const auto episode = episodesByUrl_.constFind(url);
  if (episode != episodesByUrl_.constEnd()) {
    const Video* found = video(episode->vodId);
    const Json& source = found->record["play_sources"][episode->sourceIndex];
    const Json& known = sources_.value(utf8(text(source, "source_code")), Json::object());
    PlayTarget target;
    target.vodId = episode->vodId;
    target.sourceCode = text(source, "source_code");
    target.episodeIndex = episode->episodeIndex;
    target.accessLevel = text(source, "access_level").toLower();
    target.clip = episodeClip(episode->vodId, episode->sourceIndex, episode->episodeIndex);
    target.headers = known.value("headers", Json());
    target.ticket = known.value("ticket", false) == true;
    return target;
  }
  const auto channel = channelsByUrl_.constFind(url);
  if (channel != channelsByUrl_.constEnd()) {
    PlayTarget target;
    target.sourceCode = text(*channel, "sourceCode");
    target.clip = text(*channel, "clip");
    if (target.clip.isEmpty() && !liveClips_.isEmpty()) target.clip = liveClips_.first();
    target.liveStream = text(*channel, "stream") == QStringLiteral("ts") ? QStringLiteral("ts")
                                                                         : QStringLiteral("hls");
    return target;
  }
  return std::nullopt;
}

std::optional<PlayTarget> ContentLibrary::playTarget(const QString& url,
                                                     const QString& sourceCode) const {
  std::optional<PlayTarget> target = resolve(url);
  if (!target || target->sourceCode.compare(sourceCode, Qt::CaseInsensitive) != 0)
    return std::nullopt;
  return target;
}

QString ContentLibrary::episodeClip(qint64 vodId, int sourceIndex, int episodeIndex) const {
  const auto own = videoClips_.find(vodId);
  if (own != videoClips_.end()) return own->second;
  return episodeClips_.at(int((vodId + sourceIndex + episodeIndex) % episodeClips_.size()));
}

QString ContentLibrary::mediaUrl(const QString& clip) const {
  return baseUrl_ + QStringLiteral("/media/") + clip + QStringLiteral(".mp4");
}

QStringList ContentLibrary::clips() const {
  QStringList all = episodeClips_ + previewClips_ + liveClips_ + longClips_;
  for (const auto& [id, clip] : videoClips_) all.append(clip);
  all.removeDuplicates();
  return all;
}

}  // namespace vorn::testing
