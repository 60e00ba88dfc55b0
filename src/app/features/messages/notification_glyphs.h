#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

#include "app/models/notification_model.h"
#include "app/theme/themed_widget.h"

class QLabel;

namespace vorn {

// The message pages' own outline glyphs, on the 24 x 24 grid of AppIcons.
enum class NotificationGlyph {
  chatBubble,
  supportAgent,
  megaphone,
  systemUpdate,
  back,
  reply,
  hourglass,
  cloudOff,
  info,
  doneAll,
  person,
  checkCircle,
  chevronRight,
  signIn,
};

// The glyph of a notification kind.
NotificationGlyph notificationKindGlyph(NotificationType kind);

QIcon notificationGlyphIcon(NotificationGlyph glyph, const QColor& colour, int size);
QPixmap notificationGlyphPixmap(NotificationGlyph glyph, const QColor& colour, int size);
// A label showing only the glyph, `size` square.
QLabel* notificationGlyphLabel(NotificationGlyph glyph, const QColor& colour, int size);
// The same in a colour of the theme, drawn again after every switch.
QLabel* notificationGlyphLabel(NotificationGlyph glyph, const ThemeController& theme,
                               ThemeColorPick pick, int size);
// Gives a label its text colour on a transparent background.
void setNotificationTextColour(QLabel* label, const QColor& colour);
// The same in a colour of the theme, again after every switch.
void setNotificationTextColour(QLabel* label, const ThemeController& theme, ThemeColorPick pick);
void setNotificationTextColour(QLabel* label, const ThemeController& theme,
                               QColor DesktopThemeColors::*role);

}  // namespace vorn
