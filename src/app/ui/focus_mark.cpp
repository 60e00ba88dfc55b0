#include "app/ui/focus_mark.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

#include "app/theme/app_theme.h"
#include "app/theme/theme_metrics.h"

namespace vorn {

FocusMark::FocusMark(QWidget* ground) : ground_(ground) {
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
  painter.setBrush(Qt::NoBrush);
  const auto ring = [&](const QColor& colour, double outside, double width) {
    const double inset = outside + width / 2;
    const double radius = std::max(0.0, metrics::kFocusMarkRadius - outside);
    painter.setPen(QPen(colour, width));
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
  };
  ring(QColor::fromRgba(AppTheme::kAccent), 0, metrics::kFocusMarkWidth);
  // The window's background, as the theme sets it on the root (the host's
  // window around it keeps its own): on an accent fill the outline alone
  // would not show.
  const QColor gap = (ground_ ? ground_.data() : this)->palette().color(QPalette::Window);
  ring(gap, metrics::kFocusMarkWidth, metrics::kFocusMarkGap);
}

}  // namespace vorn
