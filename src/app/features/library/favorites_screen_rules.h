#pragma once

#include <QString>

#include "platform/core/json.h"

namespace vorn {

// How the favourites page reads a stored favourite. Pure functions.
namespace favorites_screen {

// A removed favourite: its deletion time ("deleteOpAt", else "deletedAt")
// reads as a date and time, and its added time ("favoriteOpAt", else
// "dateAdded") is missing, unreadable or not later (equal times: removed).
// Times without a zone are local time, as the synchronisation reads them.
bool isDeleted(const Json& entry);

// The card map: "id" and "vod_id" from "id", else "vod_id"; "vod_name" and
// "title" from "title", else "vodName"; "vod_pic" and "poster" from "cover",
// else "poster"; "type_name" from "typeName", else "vodType"; "remarks".
// A key counts unless it is absent or null; what is not found is "".
Json toVideoCardFormat(const Json& entry);

// The visible favourites of a stored list, in order, as card maps.
Json visibleCards(const Json& entries);

// The card's "id" in text form.
QString cardId(const Json& card);

}  // namespace favorites_screen
}  // namespace vorn
