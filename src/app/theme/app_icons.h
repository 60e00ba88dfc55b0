#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace vorn {

// The program's icons, drawn as outlines on a 24 x 24 grid.
enum class AppIcon {
  home,
  category,
  trophy,
  calendar,
  liveTv,
  heart,
  history,
  person,
  settings,
  notifications,
  play,
  minimize,
  maximize,
  restore,
  close,
  refresh,
  openInBrowser,
  link,
  film,
  sun,
  moon,
  check,
  exit,
  minimizeToTray,
  shield,
  lock,
  eye,
  eyeOff,
  badge,
  mail,
  giftCard,
  qrCode,
  timer,
  error,
  dragArrows,
  bookmark,
  highDefinition,
  trash,
};

class AppIcons {
 public:
  // Draws the icon into the rectangle in the colour.
  static void paint(QPainter& painter, AppIcon icon, const QRectF& rect, const QColor& color);
  // The icon as a QIcon of the size (logical pixels), in the colour.
  static QIcon icon(AppIcon icon, const QColor& color, int size = 24);
  // The program's mark: the brand gradient tile with a white play sign.
  static void paintBrandMark(QPainter& painter, const QRectF& rect);
  static QIcon brandIcon(int size = 64);
};

}  // namespace vorn
