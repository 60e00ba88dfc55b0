#include "app/features/shell/startup_cover.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/theme/themed_widget.h"

namespace vorn {

StartupCover::StartupCover(const ThemeController& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
  setObjectName(QStringLiteral("startupCover"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(metrics::kCoverTextInsetX, 0, metrics::kCoverTextInsetX,
                             metrics::kCoverTextInsetBottom);
  column->setSpacing(metrics::kCoverBarGap);
  column->addStretch(1);
  auto* text = new QLabel(QStringLiteral("正在同步观看记录"), this);
  text->setObjectName(QStringLiteral("startupCoverText"));
  text->setAlignment(Qt::AlignCenter);
  setThemedFont(text, theme_, metrics::kCoverTextSize);
  text->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
  column->addWidget(text);
  auto* bar = new QProgressBar(this);
  bar->setObjectName(QStringLiteral("startupCoverProgress"));
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedSize(metrics::kCoverBarWidth, metrics::kCoverBarHeight);
  bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: rgba(255,255,255,64); }"
                                    "QProgressBar::chunk { background: %1; }")
                         .arg(QColor(AppTheme::kAccent).name()));
  column->addWidget(bar, 0, Qt::AlignHCenter);
}

void StartupCover::setSplashPicture(const QByteArray& bytes) {
  hasSplash_ = true;
  splash_ = QImage::fromData(bytes);
  update();
}

void StartupCover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.fillRect(rect(), theme_.theme().scheme.surface);
  if (hasSplash_) {
    if (splash_.isNull()) return;
    // Scaled to cover the screen, centred.
    const QSizeF scaled = QSizeF(splash_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
    const QRectF target(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2),
                        scaled);
    painter.drawImage(target, splash_);
    return;
  }
  // The built-in picture: the brand mark in the middle.
  const double side = std::min(width(), height()) / 6.0;
  AppIcons::paintBrandMark(painter,
                           QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

}  // namespace vorn
