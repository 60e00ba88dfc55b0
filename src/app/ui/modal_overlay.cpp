#include "app/ui/modal_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/snack_bar.h"
#include "app/ui/window_keys.h"

namespace vorn {

class ModalOverlay::Card : public QWidget {
 public:
  Card(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("dialogCard"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.colors.borderColor, 1));
    painter.setBrush(theme.scheme.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), metrics::kDialogRadius,
                            metrics::kDialogRadius);
  }

 private:
  const ThemeController& theme_;
};

ModalOverlay::ModalOverlay(QWidget* host, const ThemeController& theme, bool barrierDismissible,
                           int maxCardWidth)
    : QWidget(host), theme_(theme), barrierDismissible_(barrierDismissible) {
  setObjectName(QStringLiteral("modalOverlay"));
  setAttribute(Qt::WA_StyledBackground, false);
  setFocusPolicy(Qt::StrongFocus);
  WindowKeys::markDialog(this);
  card_ = new Card(theme_, this);
  card_->setMaximumWidth(maxCardWidth);
  // Placed by hand: a layout would give a card narrower than the overlay the
  // height its wrapped texts need at the overlay's width, and cut them.
  host->installEventFilter(this);
  hide();
}

ModalOverlay::~ModalOverlay() { closed_.complete(); }

QWidget* ModalOverlay::card() const { return card_; }

void ModalOverlay::open() {
  if (QWidget* host = parentWidget()) setGeometry(host->rect());
  card_->setMinimumWidth(std::min(card_->maximumWidth(), card_->sizeHint().width()));
  placeCard();
  QWidget* focused = window()->focusWidget();
  if (focused && !isAncestorOf(focused)) focusBefore_ = focused;
  show();
  raise();
  // A message shown before stays readable over the barrier.
  SnackBar::raiseShown(window());
  setFocus(Qt::PopupFocusReason);
}

void ModalOverlay::returnFocus() {
  QWidget* focused = window()->focusWidget();
  if (!focused || (focused != this && !isAncestorOf(focused))) return;
  if (focusBefore_ && focusBefore_->isVisible() && focusBefore_->isEnabled()) {
    focusBefore_->setFocus(Qt::PopupFocusReason);
  } else {
    WindowKeys::giveBack(parentWidget());
  }
}

void ModalOverlay::dismiss() {
  if (closed_.isDone()) return;
  returnFocus();
  hide();
  deleteLater();
  closed_.complete();
  emit dismissed();
}

void ModalOverlay::placeCard() {
  const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, this);
  const QRect area = rect().marginsRemoved(QMargins(margin, margin, margin, margin));
  const int widest = std::min(card_->maximumWidth(), area.width());
  const int width = std::clamp(card_->sizeHint().width(), std::min(card_->minimumWidth(), widest),
                               std::max(0, widest));
  const int wanted =
      card_->hasHeightForWidth() ? card_->heightForWidth(width) : card_->sizeHint().height();
  const int height = std::clamp(std::min(wanted, area.height()), card_->minimumHeight(),
                                std::max(card_->minimumHeight(), card_->maximumHeight()));
  QRect placed(0, 0, width, height);
  placed.moveCenter(rect().center());
  card_->setGeometry(placed);
}

void ModalOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCard();
}

bool ModalOverlay::event(QEvent* event) {
  // The card's content changed what it needs.
  if (event->type() == QEvent::LayoutRequest) placeCard();
  return QWidget::event(event);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
  }
  return QWidget::eventFilter(watched, event);
}

void ModalOverlay::mousePressEvent(QMouseEvent* event) {
  if (barrierDismissible_ && (!escapeAllowed_ || !barrierAsksEscape_ || escapeAllowed_()) &&
      !card_->geometry().contains(event->position().toPoint())) {
    dismiss();
    return;
  }
  event->accept();
}

void ModalOverlay::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && (escapeAllowed_ ? escapeAllowed_() : barrierDismissible_)) {
    dismiss();
    return;
  }
  event->accept();
}

// Tab goes round the dialog's controls, never to the window behind the barrier.
bool ModalOverlay::focusNextPrevChild(bool next) { return WindowKeys::tabWithinDialog(this, next); }

void ModalOverlay::paintEvent(QPaintEvent*) {
  QColor barrier(Qt::black);
  barrier.setAlphaF(metrics::kDialogBarrierOpacity);
  QPainter(this).fillRect(rect(), barrier);
}

}  // namespace vorn
