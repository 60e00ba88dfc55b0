#include "app/features/shell/opening_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/progress_spinner.h"
#include "app/theme/themed_widget.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

OpeningOverlay::OpeningOverlay(const ThemeController& theme, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("openingOverlay"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* card = new QWidget(this);
  card->setObjectName(QStringLiteral("openingOverlayCard"));
  card->setAttribute(Qt::WA_StyledBackground);
  card->setMaximumWidth(metrics::kOpeningCardMaxWidth);
  setThemedStyleSheet(card, theme, [](const AppThemeData& now) {
    return QStringLiteral("#openingOverlayCard { background: %1; border-radius: 12px; }")
        .arg(now.scheme.surface.name());
  });
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(12);
  row->addWidget(new ProgressSpinner(theme, metrics::kOpeningSpinner, card));
  text_ = plainTextLabel(QString(), card);
  text_->setObjectName(QStringLiteral("openingOverlayText"));
  text_->setWordWrap(true);
  text_->setMaximumHeight(text_->fontMetrics().lineSpacing() * 2 + 2);
  row->addWidget(text_, 1);
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  column->addWidget(card, 0, Qt::AlignHCenter);
  column->addStretch(1);
  hide();
}

void OpeningOverlay::setTitle(const QString& title) {
  text_->setText(QStringLiteral("正在打开 ") + (title.isEmpty() ? QStringLiteral("影片") : title));
}

QString OpeningOverlay::text() const { return text_->text(); }

void OpeningOverlay::paintEvent(QPaintEvent*) {
  QColor veil(Qt::black);
  veil.setAlphaF(metrics::kOpeningVeilOpacity);
  QPainter(this).fillRect(rect(), veil);
}

}  // namespace vorn
