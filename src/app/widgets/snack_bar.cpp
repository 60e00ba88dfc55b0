#include "app/widgets/snack_bar.h"

#include <QTimer>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"

namespace vorn {

SnackBar::SnackBar(const ThemeController& theme, QWidget* parent)
    : QLabel(parent), theme_(theme), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("snackBar"));
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  setMargin(12);
  setAttribute(Qt::WA_StyledBackground);
  timer_->setSingleShot(true);
  connect(timer_, &QTimer::timeout, this, &QWidget::hide);
  hide();
}

void SnackBar::showMessage(const QString& text, std::chrono::milliseconds duration) {
  const AppThemeData& theme = theme_.theme();
  setText(text);
  setFont(theme.font(theme.text.bodyMedium));
  setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px;")
                    .arg(theme.scheme.inverseSurface.name(), theme.scheme.onInverseSurface.name()));
  place();
  show();
  raise();
  timer_->start(duration);
}

void SnackBar::place() {
  QWidget* host = parentWidget();
  if (!host) return;
  const int width = std::min(metrics::kSnackBarMaxWidth, host->width() - 2 * metrics::kSnackBarBottom);
  setFixedWidth(std::max(0, width));
  adjustSize();
  move((host->width() - this->width()) / 2, host->height() - height() - metrics::kSnackBarBottom);
}

}  // namespace vorn
