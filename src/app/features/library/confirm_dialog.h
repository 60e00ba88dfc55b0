#pragma once

#include <QString>

#include "app/ui/modal_overlay.h"

namespace vorn {

class ThemeController;

struct ConfirmDialogContent {
  // The overlay's name; its buttons are named objectName + "Cancel" and
  // objectName + "Confirm", its texts + "Title" and + "Text".
  QString objectName;
  QString title;
  QString text;
  QString cancelText;
  QString confirmText;
};

// A yes-or-no question over `host`, with a red confirm button. open() shows
// it; finished() tells the answer once: true only for the confirm button,
// false for the cancel button, Escape or a click beside the card. A dialog
// destroyed with its host (or by its asker) sends nothing, so whoever asked
// and went away hears nothing either.
class ConfirmDialog : public ModalOverlay {
  Q_OBJECT

 public:
  ConfirmDialog(QWidget* host, const ThemeController& theme,
                const ConfirmDialogContent& dialogMessage);

 signals:
  void finished(bool confirmed);

 private:
  bool confirmed_ = false;
};

}  // namespace vorn
