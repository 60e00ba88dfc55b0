#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace vorn {

class ModalOverlay;
class ThemeController;
struct AppThemeData;

// A button of a message dialog: its text, object name and look.
struct MessageDialogButton {
  QString text;
  QString objectName;
  bool primary = false;
  bool destructive = false;  // drawn in the error colour
};

struct MessageDialogContent {
  QString objectName;
  QString title;
  QString text;
  std::vector<MessageDialogButton> buttons;
  bool barrierDismissible = false;
};

// Lays the dialog's title, text and row of buttons on the overlay's card. A
// button pressed reports its index to `pressed`, then dismisses the overlay.
void buildMessageCard(ModalOverlay& overlay, const AppThemeData& theme,
                      const MessageDialogContent& dialogMessage, std::function<void(int)> pressed);

// A titled message with buttons in a row, shown over `host`. Gives the index
// of the button pressed, or nothing when it was dismissed otherwise (the
// barrier, Escape, the host going away).
QCoro::Task<std::optional<int>> showMessageDialog(QWidget* host, const ThemeController& theme,
                                                  MessageDialogContent dialogMessage);

}  // namespace vorn
