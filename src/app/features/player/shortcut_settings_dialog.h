#pragma once

#include <QDialog>
#include <functional>

#include "app/features/player/player_shortcuts.h"

class QComboBox;
class QGridLayout;
class QLabel;

namespace vorn {

// "播放器快捷键": one row per action with a choice of the nine offered keys; a
// key another action holds cannot be chosen. Every choice is stored at once,
// so there is no cancel.
class ShortcutSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  using Read = std::function<PlayerShortcutMap()>;
  using Assign = std::function<void(const QString& action, const QString& keyName)>;
  using RestoreDefaults = std::function<void()>;

  ShortcutSettingsDialog(Read read, Assign assign, RestoreDefaults restoreDefaults,
                         QWidget* parent = nullptr);

  // The drop-down of an action's row.
  QComboBox* keyChoice(const QString& action) const;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  // The title in the dialog's font at the title's size, scaled as the dialog's text is.
  void fitTitleFont();

  Read read_;
  Assign assign_;
  RestoreDefaults restoreDefaults_;
  QGridLayout* rows_;
  QLabel* title_ = nullptr;
  std::vector<std::pair<QString, QComboBox*>> choices_;
};

}  // namespace vorn
