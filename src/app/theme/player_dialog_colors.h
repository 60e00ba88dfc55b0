#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

#include "app/theme/app_theme.h"

// Colours of the player's own dialogs: dark in either theme, as the picture
// they lie over.
namespace vorn::player_dialog_colors {

// The panel and a drop-down's box and list.
inline constexpr QRgb kPanel = 0xFF1E1E1E;
inline constexpr QRgb kField = 0xFF2A2A2A;
// Texts: titles and values, labels (white at 70 %), a choice that cannot be made (30 %).
inline constexpr QRgb kText = 0xFFFFFFFF;
inline constexpr QRgb kMutedText = 0xB3FFFFFF;
inline constexpr QRgb kDisabledText = 0x4DFFFFFF;
// The edge of a field or a secondary button.
inline constexpr QRgb kOutline = 0x5AFFFFFF;
// The fill of the primary button, a field that is open or pointed at.
inline constexpr QRgb kAccent = 0xFF1976D2;
// The primary button while it cannot be pressed (a save under way).
inline constexpr QRgb kAccentDisabled = 0x5A1976D2;

// One of the colours above as a style sheet writes it.
inline QString css(QRgb colour) { return AppTheme::cssColor(QColor::fromRgba(colour)); }

}  // namespace vorn::player_dialog_colors
