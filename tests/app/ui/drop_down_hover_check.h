#pragma once

// Whether a drop-down still looks hovered after its list was closed with
// Escape, the pointer having left it or not.

#include <QColor>

class QComboBox;
class QWidget;

namespace vorn::testing {

// `box` and `other` are drop-downs shown in `window`, whose border turns
// `hoverBorder` under the pointer. For a pointer that leaves the box while its
// list is open and one that stays on it: the list is closed with Escape, and
// the box looks hovered only when the pointer stayed on it, `other` not at all.
void expectHoverFollowsThePointerAfterEscape(QWidget* window, QComboBox* box, QComboBox* other,
                                             const QColor& hoverBorder);

}  // namespace vorn::testing
