#pragma once

// Walks a window after a theme switch for widgets that still carry a colour
// only the old theme uses, in their own style sheet, palette or rich text.

#include <QRgb>
#include <QStringList>
#include <set>

class QWidget;

namespace vorn {
struct AppThemeData;
}

namespace vorn::testing {

using ThemeColourSet = std::set<QRgb>;

// The colours (without alpha) of `from` that `to` uses nowhere, neither in its
// colours nor in the window's palette and style sheet it makes.
ThemeColourSet coloursOnlyIn(const AppThemeData& from, const AppThemeData& to);

// Each widget under `window` whose own style sheet, own palette or rich text
// names one of the colours, with the colours it names.
QStringList widgetsNamingColours(QWidget* window, const ThemeColourSet& colours);

}  // namespace vorn::testing
