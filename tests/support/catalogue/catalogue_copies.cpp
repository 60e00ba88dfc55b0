#include "support/catalogue/catalogue_copies.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "support/catalogue/json_values.h"

namespace vorn::testing::catalogue_copies {
namespace {

using json_values::integer;
using json_values::integerOr;
using json_values::text;
using json_values::utf8;

// How much older each copy is than the one before.
constexpr int kVideoStepDays = 3;
constexpr int kVideoScatterDays = 720;
constexpr int kFavouriteStepDays = 20;
constexpr int kMessageStepDays = 6;
constexpr qint64 kHistoryStepMinutes = 30LL * 24 * 60;
constexpr int kYearsBack = 10;

// An ISO time text moved back by whole days, in the form it came in.
Json earlierTime(const Json& time, int days) {
  const QDateTime parsed = json_values::parseTime(time);
  if (!parsed.isValid()) return time;
  const bool millis = text(time).contains(QLatin1Char('.'));
  return utf8(parsed.addDays(-days).toUTC().toString(millis ? Qt::ISODateWithMs : Qt::ISODate));
}

void moveBack(Json& object, const char* key, int days) {
  if (object.contains(key)) object[key] = earlierTime(object[key], days);
}

qint64 copyId(qint64 id, int copy) { return id + copy * kIdStep; }

// A sample id given as a number or as text, as the copy's id in the same kind.
Json copyIdLike(const Json& id, int copy) {
  const std::optional<qint64> number = integer(id);
  if (!number) return id;
  const qint64 shifted = copyId(*number, copy);
  return id.is_string() ? Json(std::to_string(shifted)) : Json(shifted);
}

// Spread a figure over the copies without making them all smaller.
qint64 spread(qint64 value, qint64 id, int copy) {
  return value * (((copy * 37 + id) % 90) + 10) / 60;
}

const Json* categoryOf(const Json& categories, qint64 typeId) {
  for (const Json& category : categories) {
    if (integerOr(category, "type_id", 0) == typeId) return &category;
  }
  return nullptr;
}

Json videoCopy(const Json& video, int copy, const Json& categories) {
  const qint64 id = integerOr(video, "vod_id", 0);
  const qint64 typeId = integerOr(video, "type_id", 0);
  Json result = video;
  result["vod_id"] = copyId(id, copy);
  result["vod_name"] = copyTitle(text(video, "vod_name").toStdString(), typeId, copy);
  if (video.contains("vod_en") && !text(video, "vod_en").isEmpty()) {
    const std::string english = text(video, "vod_en").toStdString();
    result["vod_en"] = typeId == 1 ? english + " " + std::to_string(copy + 1)
                                   : english + " Season " + std::to_string(copy + 1);
  }
  if (const std::optional<qint64> year = integer(video.value("vod_year", Json()))) {
    result["vod_year"] = std::to_string(*year - copy % kYearsBack);
  }
  if (const Json* category = categoryOf(categories, typeId)) {
    const Json areas = category->value("filters", Json::object()).value("areas", Json::array());
    if (areas.is_array() && !areas.empty()) {
      result["vod_area"] = areas[static_cast<size_t>((id + copy) % qint64(areas.size()))];
    }
  }
  const Json& score = video.value("vod_score", Json());
  if (score.is_number()) {
    const double moved = score.get<double>() + ((copy * 7) % 11 - 5) / 10.0;
    result["vod_score"] = std::round(std::clamp(moved, 1.0, 10.0) * 10.0) / 10.0;
  }
  for (const char* key : {"vod_hits_day", "vod_hits_week", "vod_hits_month"}) {
    if (video.contains(key)) result[key] = spread(integerOr(video, key, 0), id, copy);
  }
  // Scattered over two years, so a listing by time mixes the titles instead
  // of lining up one title's copies.
  moveBack(result, "updated_at",
           copy * kVideoStepDays + static_cast<int>((copy * 131 + id * 17) % kVideoScatterDays));
  result["rank_change"] = 0;
  result["is_new"] = false;
  // The large and compressed comment files stay with their samples.
  result.erase("danmaku_large");
  result.erase("danmaku_gzip");
  return result;
}

void multiplyVideos(Json& document, int copies, std::map<qint64, std::string>& titles) {
  Json& videos = document["videos"];
  if (!videos.is_array()) return;
  const Json categories = document.value("categories", Json::array());
  const Json samples = videos;
  for (int copy = 1; copy < copies; ++copy) {
    for (const Json& video : samples) {
      Json made = videoCopy(video, copy, categories);
      titles[integerOr(made, "vod_id", 0)] = text(made, "vod_name").toStdString();
      videos.push_back(std::move(made));
    }
  }
}

void multiplySchedule(Json& document, int copies) {
  Json& schedule = document["schedule"];
  if (!schedule.is_object()) return;
  for (auto& [day, items] : schedule.items()) {
    if (!items.is_array()) continue;
    const Json samples = items;
    for (int copy = 1; copy < copies; ++copy) {
      for (const Json& item : samples) {
        Json made = item;
        made["vod_id"] = copyIdLike(item.value("vod_id", Json()), copy);
        items.push_back(std::move(made));
      }
    }
  }
}

void multiplyChannels(Json& document, int copies) {
  Json& live = document["live"];
  if (!live.is_object() || !live.contains("groups") || !live["groups"].is_array()) return;
  for (Json& group : live["groups"]) {
    if (!group.is_object() || !group.contains("channels") || !group["channels"].is_array()) continue;
    Json& channels = group["channels"];
    const Json samples = channels;
    for (int copy = 1; copy < copies; ++copy) {
      for (const Json& channel : samples) {
        Json made = channel;
        const std::string number = std::to_string(copy + 1);
        made["id"] = text(channel, "id").toStdString() + "-" + number;
        if (channel.contains("name")) made["name"] = text(channel, "name").toStdString() + " " + number;
        channels.push_back(std::move(made));
      }
    }
  }
}

std::string copyTitleOf(const std::map<qint64, std::string>& titles, const Json& id,
                        const Json& fallback) {
  const auto found = titles.find(integer(id).value_or(0));
  return found == titles.end() ? text(fallback).toStdString() : found->second;
}

void multiplySyncData(Json& document, int copies, const std::map<qint64, std::string>& titles) {
  Json& users = document["sync"];
  if (!users.is_array()) return;
  for (Json& user : users) {
    if (!user.is_object()) continue;
    if (user.contains("history") && user["history"].is_array()) {
      Json& history = user["history"];
      const Json samples = history;
      for (int copy = 1; copy < copies; ++copy) {
        for (const Json& item : samples) {
          Json made = item;
          made["vodId"] = copyIdLike(item.value("vodId", Json()), copy);
          made["vodName"] = copyTitleOf(titles, made["vodId"], item.value("vodName", Json()));
          made["thumbnailUrl"] = "{base}/posters/" + text(made, "vodId").toStdString() + ".png";
          made["watchedMinutesAgo"] =
              integerOr(item, "watchedMinutesAgo", 0) + copy * kHistoryStepMinutes;
          history.push_back(std::move(made));
        }
      }
    }
    if (user.contains("favorites") && user["favorites"].is_array()) {
      Json& favourites = user["favorites"];
      const Json samples = favourites;
      for (int copy = 1; copy < copies; ++copy) {
        const int days = copy * kFavouriteStepDays;
        for (const Json& entry : samples) {
          Json made = entry;
          made["id"] = copyIdLike(entry.value("id", Json()), copy);
          made["title"] = copyTitleOf(titles, made["id"], entry.value("title", Json()));
          made["cover"] = "{base}/posters/" + text(made, "id").toStdString() + ".png";
          for (const char* key : {"dateAdded", "favoriteOpAt", "deleteOpAt", "deletedAt"}) {
            moveBack(made, key, days);
          }
          if (made.contains("clientOpId")) {
            made["clientOpId"] = "web_" + text(made, "favoriteOpAt").toStdString();
          }
          favourites.push_back(std::move(made));
        }
      }
    }
  }
}

// Notices, inbox entries and feedback records: new ids, older times.
void multiplyMessages(Json& list, int copies) {
  if (!list.is_array()) return;
  const Json samples = list;
  for (int copy = 1; copy < copies; ++copy) {
    for (const Json& entry : samples) {
      Json made = entry;
      made["id"] = copyIdLike(entry.value("id", Json()), copy);
      moveBack(made, "created_at", copy * kMessageStepDays);
      moveBack(made, "updated_at", copy * kMessageStepDays);
      list.push_back(std::move(made));
    }
  }
}

}  // namespace

std::string copyTitle(const std::string& title, qint64 typeId, int copy) {
  const std::string number = std::to_string(copy + 1);
  return typeId == 1 ? title + " " + number : title + " 第" + number + "季";
}

void multiply(Json& document, int copies) {
  if (copies < 1 || copies > kMostCopies) {
    throw std::runtime_error("catalogue: copies must be 1 to " + std::to_string(kMostCopies));
  }
  if (copies == 1 || !document.is_object()) return;
  std::map<qint64, std::string> titles;
  multiplyVideos(document, copies, titles);
  multiplySchedule(document, copies);
  multiplyChannels(document, copies);
  multiplySyncData(document, copies, titles);
  for (const char* key : {"notifications", "inbox", "feedback"}) {
    if (document.contains(key)) multiplyMessages(document[key], copies);
  }
}

}  // namespace vorn::testing::catalogue_copies
