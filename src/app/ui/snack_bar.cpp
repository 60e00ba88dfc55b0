#include "app/ui/snack_bar.h"

#include <QEvent>
#include <QTimer>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"

namespace vorn {

SnackBar::SnackBar(QWidget* parent) : QLabel(parent), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("snackBar"));
  setTextFormat(Qt::PlainText);
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  setAttribute(Qt::WA_StyledBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &QWidget::hide);
  if (parent) parent->installEventFilter(this);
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
  place();
  show();
  raise();
  timer_->start(duration);
}

void SnackBar::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  const int width = std::min(metrics::kWindowMessageMaxWidth,
                             host->width() - 2 * metrics::kWindowMessageMargin);
  setFixedWidth(std::max(0, width));
  adjustSize();
  move((host->width() - this->width()) / 2,
       host->height() - height() - metrics::kWindowMessageMargin);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible()) place();
  return QLabel::eventFilter(watched, event);
}

}  // namespace vorn
