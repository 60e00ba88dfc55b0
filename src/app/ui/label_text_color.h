#pragma once

class QColor;
class QLabel;
class QPalette;
class QWidget;

namespace vorn {

// Gives the widget its own palette so that the style sheet style keeps it:
// that style puts back, whenever it polishes the widget again (a style sheet
// of an ancestor changed, as on a change of the font settings), the palette
// it found at its last polish. The palette is therefore set between an
// unpolish and a polish, which records it as the widget's own.
void setPaletteKeptByStyle(QWidget* widget, const QPalette& palette);

// Draws the label's text in `color` (its palette's window text).
void setLabelTextColor(QLabel* label, const QColor& color);

}  // namespace vorn
