#include "app/features/messages/notification_glyphs.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "app/theme/app_theme.h"
#include "app/theme/icon_paths.h"
#include "app/theme/themed_widget.h"

namespace vorn {

namespace {

QPainterPath glyphOutline(NotificationGlyph glyph) {
  QPainterPath path;
  switch (glyph) {
    case NotificationGlyph::chatBubble:
      path.addRoundedRect(QRectF(3.5, 4.5, 17, 12.5), 3, 3);
      path.addPath(icon_paths::polyline({{8, 17}, {7.5, 20.5}, {12, 17}}));
      path.addPath(icon_paths::polyline({{7.5, 9}, {16.5, 9}}));
      path.addPath(icon_paths::polyline({{7.5, 12.5}, {13.5, 12.5}}));
      break;
    case NotificationGlyph::supportAgent:
      path.addPath(icon_paths::arc({4.5, 3.5, 15, 15}, 180, -180));
      path.addRoundedRect(QRectF(3.5, 10.5, 3.5, 6), 1.2, 1.2);
      path.addRoundedRect(QRectF(17, 10.5, 3.5, 6), 1.2, 1.2);
      path.addPath(icon_paths::arc({9, 10, 10, 9}, 0, -90));
      path.addPath(icon_paths::polyline({{14, 19}, {11.5, 19}}));
      break;
    case NotificationGlyph::megaphone:
      path.addPath(
          icon_paths::polyline({{4, 9.5}, {9, 9.5}, {17.5, 5}, {17.5, 18}, {9, 13.5}, {4, 13.5}}));
      path.closeSubpath();
      path.addPath(icon_paths::polyline({{6.5, 13.5}, {8, 19.5}, {10.5, 19.5}, {9.5, 14}}));
      path.addPath(icon_paths::polyline({{20, 10}, {20, 13}}));
      break;
    case NotificationGlyph::systemUpdate:
      path.addRoundedRect(QRectF(6, 2.5, 12, 19), 2, 2);
      path.addPath(icon_paths::polyline({{12, 7.5}, {12, 15}}));
      path.addPath(icon_paths::polyline({{9, 12}, {12, 15}, {15, 12}}));
      path.addPath(icon_paths::polyline({{10.5, 18.5}, {13.5, 18.5}}));
      break;
    case NotificationGlyph::back:
      path = icon_paths::polyline({{19.5, 12}, {5, 12}});
      path.addPath(icon_paths::polyline({{11, 6}, {5, 12}, {11, 18}}));
      break;
    case NotificationGlyph::reply:
      path = icon_paths::polyline({{9.5, 5.5}, {3.5, 11}, {9.5, 16.5}});
      path.addPath(icon_paths::polyline({{3.5, 11}, {13, 11}}));
      path.addPath(icon_paths::arc({6, 11, 14, 14}, 90, -90));
      break;
    case NotificationGlyph::hourglass:
      path = icon_paths::polyline({{6.5, 3.5}, {17.5, 3.5}});
      path.addPath(icon_paths::polyline({{6.5, 20.5}, {17.5, 20.5}}));
      path.addPath(icon_paths::polyline({{8, 3.5}, {8, 7}, {12, 12}, {8, 17}, {8, 20.5}}));
      path.addPath(icon_paths::polyline({{16, 3.5}, {16, 7}, {12, 12}, {16, 17}, {16, 20.5}}));
      break;
    case NotificationGlyph::cloudOff:
      path.addPath(icon_paths::arc({4, 9, 8, 8}, 90, 180));
      path.addPath(icon_paths::arc({7, 4.5, 10, 10}, 160, -150));
      path.addPath(icon_paths::arc({14, 9, 7, 8}, 60, -150));
      path.addPath(icon_paths::polyline({{8, 17}, {17.5, 17}}));
      path.addPath(icon_paths::polyline({{3.5, 3.5}, {20.5, 20.5}}));
      break;
    case NotificationGlyph::info:
      path = icon_paths::circle({12, 12}, 8.5);
      path.addPath(icon_paths::polyline({{12, 11}, {12, 16.5}}));
      path.addPath(icon_paths::polyline({{12, 7.5}, {12, 7.6}}));
      break;
    case NotificationGlyph::doneAll:
      path = icon_paths::polyline({{2.5, 12.5}, {6.5, 16.5}, {14.5, 7.5}});
      path.addPath(icon_paths::polyline({{10.5, 16}, {11, 16.5}, {21, 7.5}}));
      break;
    case NotificationGlyph::person:
      path = icon_paths::circle({12, 8}, 4);
      path.addPath(icon_paths::arc({4.5, 14, 15, 12}, 180, -180));
      break;
    case NotificationGlyph::checkCircle:
      path = icon_paths::circle({12, 12}, 8.5);
      path.addPath(icon_paths::polyline({{8, 12.5}, {11, 15.5}, {16.5, 9}}));
      break;
    case NotificationGlyph::chevronRight:
      path = icon_paths::polyline({{9.5, 6}, {15.5, 12}, {9.5, 18}});
      break;
    case NotificationGlyph::signIn:
      path = icon_paths::polyline({{13.5, 4}, {19.5, 4}, {19.5, 20}, {13.5, 20}});
      path.addPath(icon_paths::polyline({{3.5, 12}, {14.5, 12}}));
      path.addPath(icon_paths::polyline({{10.5, 8}, {14.5, 12}, {10.5, 16}}));
      break;
  }
  return path;
}

}  // namespace

NotificationGlyph notificationKindGlyph(NotificationType kind) {
  switch (kind) {
    case NotificationType::commentReply:
      return NotificationGlyph::chatBubble;
    case NotificationType::feedbackReply:
      return NotificationGlyph::supportAgent;
    case NotificationType::update:
      return NotificationGlyph::systemUpdate;
    case NotificationType::system:
      break;
  }
  return NotificationGlyph::megaphone;
}

QPixmap notificationGlyphPixmap(NotificationGlyph glyph, const QColor& colour, int size) {
  constexpr double ratio = 2.0;
  QPixmap pixmap(QSize(size, size) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  icon_paths::strokeOutline(painter, glyphOutline(glyph), QRectF(0, 0, size, size), colour);
  painter.end();
  return pixmap;
}

QIcon notificationGlyphIcon(NotificationGlyph glyph, const QColor& colour, int size) {
  return QIcon(notificationGlyphPixmap(glyph, colour, size));
}

QLabel* notificationGlyphLabel(NotificationGlyph glyph, const QColor& colour, int size) {
  auto* label = new QLabel;
  label->setPixmap(notificationGlyphPixmap(glyph, colour, size));
  label->setFixedSize(size, size);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

QLabel* notificationGlyphLabel(NotificationGlyph glyph, const ThemeController& theme,
                               ThemeColorPick pick, int size) {
  QLabel* label = notificationGlyphLabel(glyph, pick(theme.theme()), size);
  bindToTheme(label, theme, QStringLiteral("glyph"), [label, glyph, pick = std::move(pick), size](const AppThemeData& now) {
    label->setPixmap(notificationGlyphPixmap(glyph, pick(now), size));
  });
  return label;
}

namespace {

QString notificationTextSheet(const QColor& colour) {
  return QStringLiteral("QLabel { color: %1; background: transparent; }").arg(colour.name(QColor::HexArgb));
}

}  // namespace

void setNotificationTextColour(QLabel* label, const QColor& colour) {
  label->setStyleSheet(notificationTextSheet(colour));
}

void setNotificationTextColour(QLabel* label, const ThemeController& theme, ThemeColorPick pick) {
  setThemedStyleSheet(label, theme, [pick = std::move(pick)](const AppThemeData& data) {
    return notificationTextSheet(pick(data));
  });
}

void setNotificationTextColour(QLabel* label, const ThemeController& theme,
                               QColor DesktopThemeColors::*role) {
  setNotificationTextColour(label, theme, [role](const AppThemeData& data) { return data.colors.*role; });
}

}  // namespace vorn
