#include "app/features/library/favorites_screen_rules.h"

#include <initializer_list>

#include "app/services/sync/favorite_entries.h"
#include "app/utils/json_text.h"

namespace vorn::favorites_screen {

namespace {

// The first present, not-null value of the keys, as it is; "" when none.
Json favoriteFirstPresent(const Json& entry, std::initializer_list<const char*> keys) {
  const Json* value = jsonFirstPresent(entry, keys);
  return value ? *value : Json("");
}

}  // namespace

bool isDeleted(const Json& entry) { return favorite_entries::isTombstone(entry); }

Json toVideoCardFormat(const Json& entry) {
  const Json id = favoriteFirstPresent(entry, {"id", "vod_id"});
  const Json name = favoriteFirstPresent(entry, {"title", "vodName"});
  const Json picture = favoriteFirstPresent(entry, {"cover", "poster"});
  Json card = Json::object();
  card["id"] = id;
  card["vod_id"] = id;
  card["vod_name"] = name;
  card["title"] = name;
  card["vod_pic"] = picture;
  card["poster"] = picture;
  card["type_name"] = favoriteFirstPresent(entry, {"typeName", "vodType"});
  card["remarks"] = favoriteFirstPresent(entry, {"remarks"});
  return card;
}

Json visibleCards(const Json& entries) {
  Json cards = Json::array();
  if (!entries.is_array()) return cards;
  for (const Json& entry : entries) {
    if (entry.is_object() && !isDeleted(entry)) cards.push_back(toVideoCardFormat(entry));
  }
  return cards;
}

QString cardId(const Json& card) {
  if (!card.is_object()) return {};
  const auto found = card.find("id");
  if (found == card.end()) return {};
  return jsonTextForm(*found).value_or(QString());
}

}  // namespace vorn::favorites_screen
