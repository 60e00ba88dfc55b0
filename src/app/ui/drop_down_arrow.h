#pragma once

class QColor;
class QWidget;

namespace vorn {

// Paints a drop-down's arrow over its right end in `colour`: the style sheets
// that draw the box have no rule for the arrow's colour.
void paintDropDownArrow(QWidget* box, const QColor& colour);

}  // namespace vorn
