#pragma once

#include <QColor>

namespace vorn {

// The colours of the desktop screens that the colour scheme has no role for.
// Both themes carry exactly one set.
struct DesktopThemeColors {
  QColor sidebarBackground;
  QColor selectedNavBackground;
  QColor textPrimary;
  QColor textSecondary;
  QColor textHint;
  QColor borderColor;
  QColor dividerColor;
  QColor surfaceVariant;

  // This set without another one; otherwise every colour interpolated channel
  // by channel between this set (t = 0) and the other (t = 1), for animating
  // a change between the light and the dark theme.
  DesktopThemeColors lerp(const DesktopThemeColors* other, double t) const;

  bool operator==(const DesktopThemeColors&) const = default;
};

}  // namespace vorn
