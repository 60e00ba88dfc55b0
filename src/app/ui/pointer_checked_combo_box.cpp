#include "app/ui/pointer_checked_combo_box.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCursor>
#include <QHoverEvent>

namespace vorn {

void PointerCheckedComboBox::showPopup() {
  QComboBox::showPopup();
  // The list's own window: it hides on Escape without asking the box.
  QWidget* popup = view() ? view()->window() : nullptr;
  if (!popup || popup == window() || popup == popup_) return;
  popup->installEventFilter(this);
  popup_ = popup;
}

bool PointerCheckedComboBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == popup_ && event->type() == QEvent::Hide) leaveUnlessUnderPointer();
  return QComboBox::eventFilter(watched, event);
}

void PointerCheckedComboBox::leaveUnlessUnderPointer() {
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

}  // namespace vorn
