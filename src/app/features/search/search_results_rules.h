#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/json_fwd.h"

namespace vorn {

// Puts the items whose title matches the query first: the title equal to the
// query, then starting with it, then containing it, then the rest; stable
// within a rank. Titles ("vod_name", "name", "title": the first that is not
// blank) and the query are compared trimmed and in lower case. A blank query
// keeps the order. A new list.
vorn::Json sortSearchResults(const vorn::Json& items, const QString& query);

// The items of one page of results: the reply's "list"; without one, its
// "data" when that is a list, or the "list" inside it; a list reply itself.
// Entries that are not maps are left out.
vorn::Json searchBatchOf(const vorn::Json& reply);

// A category's id: "type_id", then "id", as an integer or a decimal text.
std::optional<qint64> searchCategoryId(const vorn::Json& category);
// A category's label: "type_name", "name", "title", the first not blank, trimmed.
QString searchCategoryLabel(const vorn::Json& category);
// The map entries with an id of at least 1, in order.
vorn::Json searchCategoriesOf(const vorn::Json& reply);

// The year filter: the year given, then each year before it, 27 in all.
QStringList searchYearOptions(int currentYear);
// The area filter's entries.
const QStringList& searchAreaOptions();
// The orders as (value, label), "relevance" first.
const std::vector<std::pair<QString, QString>>& searchSortOptions();

}  // namespace vorn
