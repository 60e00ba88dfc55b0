#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>
#include <functional>
#include <vector>

#include "app/theme/app_theme.h"
#include "platform/async/lifetime_guard.h"

class QAbstractButton;
class QLabel;
class QRadioButton;

namespace vorn {

class ThemeController;

// "设置": the three theme choices, "清理缓存" and "关闭". Choosing another
// theme keeps the dialog busy (controls disabled) until the choice is
// applied; a failure clears busy and shows why.
class ThemeSettingsDialog : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    ThemeMode initialMode = ThemeMode::dark;
    // Shows the clear-cache question over the dialog's host.
    std::function<QCoro::Task<void>()> clearCache;
    // Applies the mode and closes the dialog.
    std::function<QCoro::Task<void>(ThemeMode)> select;
  };

  ThemeSettingsDialog(Inputs inputs, const ThemeController& theme, QWidget* parent = nullptr);

  ThemeMode selectedMode() const { return selected_; }
  bool isBusy() const { return busy_; }
  QCoro::Task<void> selectMode(ThemeMode mode);

 signals:
  void closeRequested();

 private:
  void refresh();

  Inputs inputs_;
  ThemeMode selected_;
  bool busy_ = false;
  std::vector<std::pair<ThemeMode, QRadioButton*>> radios_;
  std::vector<QAbstractButton*> rows_;
  QAbstractButton* clearCache_ = nullptr;
  QAbstractButton* close_ = nullptr;
  QLabel* error_ = nullptr;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
