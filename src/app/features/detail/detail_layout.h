#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/core/json_fwd.h"

// The detail page's geometry and the texts of its information block, as pure
// functions so that their numbers and forms can be checked exactly.
namespace vorn::detail_layout {

// Margins of the content and its widest extent.
inline constexpr double kMarginSide = 22;
inline constexpr double kMarginTop = 2;
inline constexpr double kMarginBottom = 16;
inline constexpr double kMaxContentWidth = 1720;
// From this content width on, player column and side panel stand side by side.
inline constexpr double kTwoColumnWidth = 860;
inline constexpr double kColumnGap = 18;
inline constexpr double kStackGap = 14;
// Room under the player it takes to show the area below it.
inline constexpr double kBelowPlayerMinHeight = 92;

// Where the parts of the content go, in the content's own coordinates.
struct Geometry {
  bool twoColumns = false;
  double playerX = 0, playerY = 0, playerWidth = 0, playerHeight = 0;
  double sideX = 0, sideY = 0, sideWidth = 0, sideHeight = 0;
  // The area below the player: only in two columns, when there is room.
  bool hasBelowPlayer = false;
  double belowX = 0, belowY = 0, belowWidth = 0, belowHeight = 0;
};

// The split of a content area W wide and H high (inside the margins).
Geometry splitContent(double width, double height);

// The second tab's label for a comment total: "讨论", "讨论 N", "讨论 999+".
QString discussionTabLabel(std::int64_t commentTotal);
// The heat figure: the value's text as a whole number; 0 otherwise.
std::int64_t heatValue(const vorn::Json& value);
// "mm:ss" below an hour, else "h:mm:ss"; fractions of a second are dropped.
QString formatDuration(std::int64_t positionMs);
// The resume pill's text for a position, the current episode's label and index.
QString resumePillText(std::int64_t positionMs, const QString& episodeLabel,
                       std::int64_t episodeIndex);
// An episode's label: its "name", else "title", else "第N集".
QString episodeLabelOf(const vorn::Json& episode, std::int64_t index);
// Actor names split at "，", ",", "、", "/" and "|", trimmed, empty ones dropped.
QStringList actorNames(const QString& text);

}  // namespace vorn::detail_layout
