#include "app/features/player/player_modal.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/theme/player_dialog_colors.h"
#include "app/ui/snack_bar.h"
#include "app/ui/window_keys.h"

namespace vorn {

PlayerModal::PlayerModal(QWidget* anyWidgetOfWindow, Placement placement, int panelWidth,
                         const QString& objectName)
    : QWidget(anyWidgetOfWindow->window()),
      placement_(placement),
      panelWidth_(panelWidth),
      panel_(new QWidget(this)) {
  setObjectName(objectName);
  setFocusPolicy(Qt::StrongFocus);
  WindowKeys::markDialog(this);
  panel_->setObjectName(objectName + QStringLiteral("Panel"));
  panel_->setAttribute(Qt::WA_StyledBackground);
  panel_->setStyleSheet(
      QStringLiteral("#%1 { background: %2; border-radius: 12px; }"
                     "QLabel { color: white; }")
          .arg(panel_->objectName(),
               player_dialog_colors::css(player_dialog_colors::kPanel)));
  parentWidget()->installEventFilter(this);
  hide();
}

void PlayerModal::open() {
  place();
  show();
  raise();
  SnackBar::raiseShown(parentWidget());
  setFocus(Qt::OtherFocusReason);
}

void PlayerModal::dismiss() {
  if (dismissed_) return;
  dismissed_ = true;
  hide();
  emit dismissed();
  deleteLater();
}

bool PlayerModal::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) place();
  if (watched == parentWidget() && event->type() == QEvent::ChildAdded && isVisible()) {
    raise();
    SnackBar::raiseShown(parentWidget());
  }
  return QWidget::eventFilter(watched, event);
}

void PlayerModal::mousePressEvent(QMouseEvent* event) {
  if (!panel_->geometry().contains(event->position().toPoint())) dismiss();
}

// Keys its controls leave end here: none reaches the window or the player beneath.
void PlayerModal::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) dismiss();
  event->accept();
}

// Tab goes round the dialog's controls, never to the window behind the barrier.
bool PlayerModal::focusNextPrevChild(bool next) { return WindowKeys::tabWithinDialog(this, next); }

void PlayerModal::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 138));
}

void PlayerModal::place() {
  setGeometry(parentWidget()->rect());
  const int width = std::min(panelWidth_, std::max(0, this->width() - 32));
  panel_->setFixedWidth(width);
  panel_->adjustSize();
  const int height = std::min(panel_->sizeHint().height(), this->height());
  const int left = (this->width() - width) / 2;
  const int top = placement_ == Placement::bottom ? this->height() - height
                                                  : (this->height() - height) / 2;
  panel_->setGeometry(left, top, width, height);
}

}  // namespace vorn
