#include "app/ui/icon_button.h"

#include <QPainter>

#include "app/theme/theme_controller.h"

namespace vorn {

namespace {
constexpr double kHoverRadius = 8;
}

IconButton::IconButton(AppIcon icon, const QString& toolTip, const ThemeController& theme,
                       int size, int iconSize, QWidget* parent)
    : QAbstractButton(parent), icon_(icon), theme_(theme), size_(size), iconSize_(iconSize) {
  setToolTip(toolTip);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(size, size);
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

void IconButton::setAppIcon(AppIcon icon) {
  icon_ = icon;
  update();
}

void IconButton::setFixedIconColour(const QColor& colour) {
  fixedIconColour_ = colour;
  update();
}

QColor IconButton::iconColour() const {
  const AppThemeData& theme = theme_.theme();
  if (!isEnabled()) return theme.colors.textHint;
  return fixedIconColour_.value_or(theme.colors.textPrimary);
}

void IconButton::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (hovered_ && isEnabled()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.surfaceContainerHighest);
    painter.drawRoundedRect(rect(), kHoverRadius, kHoverRadius);
  }
  const QColor color = iconColour();
  const QRectF iconRect((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0, iconSize_,
                        iconSize_);
  AppIcons::paint(painter, icon_, iconRect, color);
}

void IconButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void IconButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace vorn
