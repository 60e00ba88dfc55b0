#include "app/features/player/skip_button.h"

#include "app/theme/app_theme.h"

namespace vorn {

SkipButton::SkipButton(PlayerBarIcon icon, const QString& label, const QString& objectName,
                       QWidget* parent)
    : QPushButton(playerBarIcon(icon, 18), label, parent) {
  setObjectName(objectName);
  setIconSize(QSize(18, 18));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  QFont labelFont = font();
  labelFont.setPixelSize(int(kTextSize));
  labelFont.setWeight(static_cast<QFont::Weight>(AppTheme::fontWeightFor(kTextWeight, DesktopFontWeight::regular)));
  setFont(labelFont);
  setStyleSheet(QStringLiteral(
      "QPushButton { color: white; background: rgba(0,0,0,153);"
      " border: 1px solid rgba(255,255,255,60); border-radius: 16px; padding: 6px 14px; }"));
  adjustSize();
  hide();
}

}  // namespace vorn
