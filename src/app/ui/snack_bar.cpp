#include "app/ui/snack_bar.h"

#include <QEvent>
#include <QTimer>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"

namespace vorn {

namespace {

const char* const kAboveDialogs = "vornMessageAboveDialogs";

}  // namespace

SnackBar::SnackBar(QWidget* area) : QLabel(area), area_(area), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("snackBar"));
  keepAboveDialogs(this);
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &QWidget::hide);
  if (area) {
    area->installEventFilter(this);
    // Once in the window, the area no longer owns the bar.
    connect(area, &QObject::destroyed, this, [this, area] {
      if (parentWidget() == area) return;
      hide();
      deleteLater();
    });
  }
  hide();
}

void SnackBar::showMessage(const ThemeController& themeController, const QString& text,
                           std::chrono::milliseconds duration) {
  setText(text);
  setThemedFont(this, themeController, metrics::kWindowMessageTextSize);
  setThemedStyleSheet(this, themeController, [](const AppThemeData& theme) {
    return QStringLiteral("background: %1; color: %2; border-radius: %3px; padding: %4px %5px;")
        .arg(theme.scheme.inverseSurface.name(QColor::HexArgb),
             theme.scheme.onInverseSurface.name(QColor::HexArgb))
        .arg(metrics::kWindowMessageRadius)
        .arg(metrics::kWindowMessagePaddingY)
        .arg(metrics::kWindowMessagePaddingX);
  });
  liftToWindow();
  place();
  show();
  raise();
  timer_->start(duration);
}

void SnackBar::liftToWindow() {
  if (!area_) return;
  QWidget* window = area_->window();
  if (parentWidget() == window) return;
  if (window != area_) window->installEventFilter(this);
  setParent(window);
}

void SnackBar::place() {
  QWidget* host = parentWidget();
  if (!host || !area_) return;
  const QRect area = host == area_ || !host->isAncestorOf(area_)
                         ? area_->rect()
                         : QRect(area_->mapTo(host, QPoint()), area_->size());
  const int width =
      std::min(metrics::kWindowMessageMaxWidth, area.width() - 2 * metrics::kWindowMessageMargin);
  setFixedWidth(std::max(0, width));
  adjustSize();
  move(area.left() + (area.width() - this->width()) / 2,
       area.bottom() + 1 - height() - metrics::kWindowMessageMargin);
}

void SnackBar::raiseShown(QWidget* window) {
  if (!window) return;
  for (QWidget* message : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (message->isVisible() && message->property(kAboveDialogs).toBool()) message->raise();
  }
}

void SnackBar::keepAboveDialogs(QWidget* message) { message->setProperty(kAboveDialogs, true); }

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
  const bool fromArea = watched == area_;
  if (fromArea && event->type() == QEvent::Hide) hide();
  if ((fromArea || watched == parentWidget()) &&
      (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible()) {
    place();
  }
  return QLabel::eventFilter(watched, event);
}

}  // namespace vorn
