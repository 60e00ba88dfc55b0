#pragma once

// What the style draws for the small parts of form controls that only show in
// pixels: the check box's or radio button's indicator, the combo box's arrow.

#include <QColor>

class QAbstractButton;
class QComboBox;

namespace vorn::testing {

// The colour at the centre of a check box's or radio button's indicator, as drawn.
QColor indicatorCentreColour(QAbstractButton* button);

// The colour of the arrow in a combo box's drop-down part, as drawn: the pixel
// there that stands out most from the box's own fill.
QColor comboArrowColour(QComboBox* box);

}  // namespace vorn::testing
