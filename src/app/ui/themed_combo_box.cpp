#include "app/ui/themed_combo_box.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCursor>
#include <QHoverEvent>

#include "app/theme/theme_controller.h"
#include "app/ui/drop_down_arrow.h"

namespace vorn {

ThemedComboBox::ThemedComboBox(const ThemeController& theme, QWidget* parent)
    : QComboBox(parent), theme_(theme) {
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

void ThemedComboBox::showPopup() {
  QComboBox::showPopup();
  // The list's own window: it hides on Escape without asking the box.
  QWidget* popup = view() ? view()->window() : nullptr;
  if (!popup || popup == window() || popup == popup_) return;
  popup->installEventFilter(this);
  popup_ = popup;
}

bool ThemedComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == popup_ && event->type() == QEvent::Hide) leaveUnlessUnderPointer();
  return QComboBox::eventFilter(watched, event);
}

void ThemedComboBox::leaveUnlessUnderPointer() {
  if (!underMouse()) return;
  const QPoint pointer = mapFromGlobal(QCursor::pos());
  if (rect().contains(pointer)) return;
  setAttribute(Qt::WA_UnderMouse, false);
  if (testAttribute(Qt::WA_Hover)) {
    QHoverEvent leave(QEvent::HoverLeave, pointer, QCursor::pos(), pointer);
    QCoreApplication::sendEvent(this, &leave);
  }
  update();
}

void ThemedComboBox::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  const AppThemeData& theme = theme_.theme();
  paintDropDownArrow(this, isEnabled() ? theme.colors.textSecondary : theme.colors.textHint);
}

}  // namespace vorn
