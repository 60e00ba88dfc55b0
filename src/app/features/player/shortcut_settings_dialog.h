#pragma once

#include <QWidget>
#include <functional>

#include "app/features/player/player_shortcuts.h"

class QComboBox;
class QGridLayout;

namespace vorn {

class PlayerModal;
class ThemeController;

// The content of the dialog "播放器快捷键": one row per action with a choice of
// the nine offered keys; a key another action holds cannot be chosen. Every
// choice is stored at once, so there is no cancel: the close icon and "完成"
// only close it, "恢复默认" puts the default keys back.
class ShortcutSettingsDialog : public QWidget {
  Q_OBJECT

 public:
  using Read = std::function<PlayerShortcutMap()>;
  using Assign = std::function<void(const QString& action, const QString& keyName)>;
  using RestoreDefaults = std::function<void()>;

  // `theme` gives the title its font (none: the dialog's).
  ShortcutSettingsDialog(const ThemeController* theme, Read read, Assign assign,
                         RestoreDefaults restoreDefaults, QWidget* parent = nullptr);

  // The drop-down of an action's row.
  QComboBox* keyChoice(const QString& action) const;

 signals:
  void closeRequested();

 private:
  void rebuild();

  Read read_;
  Assign assign_;
  RestoreDefaults restoreDefaults_;
  QGridLayout* rows_;
  std::vector<std::pair<QString, QComboBox*>> choices_;
};

// The dialog in the middle of the player's window, over everything in it,
// which it dims once opened (PlayerModal::open); Escape or a click beside it
// closes it as "完成" does.
PlayerModal* makeShortcutSettingsDialog(QWidget* player, const ThemeController* theme,
                                        ShortcutSettingsDialog::Read read,
                                        ShortcutSettingsDialog::Assign assign,
                                        ShortcutSettingsDialog::RestoreDefaults restoreDefaults);

}  // namespace vorn
