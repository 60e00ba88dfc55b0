#include "app/theme/desktop_theme_colors.h"

#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

int lerpChannel(int from, int to, double t) {
  return std::clamp(static_cast<int>(std::lround(from + (to - from) * t)), 0, 255);
}

QColor lerpColor(const QColor& from, const QColor& to, double t) {
  return QColor(lerpChannel(from.red(), to.red(), t), lerpChannel(from.green(), to.green(), t),
                lerpChannel(from.blue(), to.blue(), t), lerpChannel(from.alpha(), to.alpha(), t));
}

}  // namespace

DesktopThemeColors DesktopThemeColors::lerp(const DesktopThemeColors* other, double t) const {
  if (!other) return *this;
  return DesktopThemeColors{
      lerpColor(sidebarBackground, other->sidebarBackground, t),
      lerpColor(selectedNavBackground, other->selectedNavBackground, t),
      lerpColor(textPrimary, other->textPrimary, t),
      lerpColor(textSecondary, other->textSecondary, t),
      lerpColor(textHint, other->textHint, t),
      lerpColor(borderColor, other->borderColor, t),
      lerpColor(dividerColor, other->dividerColor, t),
      lerpColor(surfaceVariant, other->surfaceVariant, t),
  };
}

}  // namespace vorn
