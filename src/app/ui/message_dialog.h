#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace vorn {

class ThemeController;

// A button of a message dialog: its text, object name and look.
struct MessageDialogButton {
  QString text;
  QString objectName;
  bool primary = false;
  bool destructive = false;  // drawn in the error colour
};

struct MessageDialogSpec {
  QString objectName;
  QString title;
  QString text;
  std::vector<MessageDialogButton> buttons;
  bool barrierDismissible = false;
};

// A titled message with buttons in a row, shown over `host`. Gives the index
// of the button pressed, or nothing when it was dismissed otherwise (the
// barrier, Escape, the host going away).
QCoro::Task<std::optional<int>> showMessageDialog(QWidget* host, const ThemeController& theme,
                                                  MessageDialogSpec spec);

}  // namespace vorn
