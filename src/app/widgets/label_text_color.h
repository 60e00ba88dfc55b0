#pragma once

class QColor;
class QLabel;

namespace vorn {

// Draws the label's text in `color` (its palette's window text).
void setLabelTextColor(QLabel* label, const QColor& color);

}  // namespace vorn
