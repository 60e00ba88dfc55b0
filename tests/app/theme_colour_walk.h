#pragma once

// Walks a window after a theme switch for widgets that still carry a colour
// only the old theme uses, in their own style sheet, palette or rich text, and
// after a change of the font settings for widgets whose own font stayed as it was.

#include <QPointer>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <set>
#include <vector>

#include "app/services/preferences/desktop_font_settings.h"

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

// A widget that carries a font of its own (not inherited from its parent), as it was.
struct OwnFontRecord {
  QPointer<QWidget> widget;
  QString description;
  int pixelSize = 0;
};

// Every widget under `window` with a font of its own.
std::vector<OwnFontRecord> widgetsWithOwnFont(QWidget* window);

// Each recorded widget, still alive, whose own font did not follow a change of the
// typography: its families do not start with `family`, or its pixel size is not `scale`
// times the recorded one (give or take the rounding).
QStringList fontsLeftBehind(const std::vector<OwnFontRecord>& before, const QString& family,
                            double scale);

// Every widget under `window` (its own windows too: dialogs, menus) with the font it
// has, whether its own or taken from its parent.
struct FontRecord {
  QPointer<QWidget> widget;
  QString description;
  int pixelSize = 0;  // -1: sized in points, so not a font of the theme
  int weight = 0;
};
std::vector<FontRecord> widgetsWithFont(QWidget* window);

// Each recorded widget, still alive, whose font did not follow a change of the
// settings from the regular weight to `weight`: its first family is not `family`, its
// pixel size not `scale` times the recorded one (give or take the rounding) or its
// weight not the recorded one shifted by `weight`.
QStringList fontsOffTheSettings(const std::vector<FontRecord>& before, const QString& family,
                                double scale, DesktopFontWeight weight);

// The recorded widgets whose font has not followed the settings `scale`, `family`
// and `weight` once every widget has, or 10 s have passed: the faces of a family are
// registered on a worker, and the window is styled again once they are.
QStringList fontsOffTheSettingsOnceSettled(const std::vector<FontRecord>& before,
                                           DesktopFontScale scale, DesktopFontFamily family,
                                           DesktopFontWeight weight);

}  // namespace vorn::testing
