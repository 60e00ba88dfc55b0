#include "app/ui/focus_mark.h"

#include <QEvent>
#include <QPainter>

#include "app/theme/app_theme.h"
#include "app/theme/theme_metrics.h"

namespace vorn {

FocusMark::FocusMark() {
  setObjectName(QStringLiteral("focusMark"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  hide();
}

void FocusMark::follow(QWidget* control) {
  if (control_ == control) {
    if (control) raise();
    return;
  }
  if (control_) control_->removeEventFilter(this);
  control_ = control;
  if (!control) {
    hide();
    return;
  }
  // Reparented hidden, so that the control's window sees no show of a widget
  // it does not know yet.
  hide();
  setParent(control);
  setGeometry(control->rect());
  control->installEventFilter(this);
  raise();
  show();
}

// The control grows or shrinks: the mark with it; a child shown later stays under the mark.
bool FocusMark::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_) {
    if (event->type() == QEvent::Resize) setGeometry(control_->rect());
    if (event->type() == QEvent::ChildAdded) raise();
  }
  return false;
}

void FocusMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double inset = metrics::kFocusMarkWidth / 2;
  painter.setPen(QPen(QColor::fromRgba(AppTheme::kAccent), metrics::kFocusMarkWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                          metrics::kFocusMarkRadius, metrics::kFocusMarkRadius);
}

}  // namespace vorn
