#include "app/features/library/confirm_dialog.h"

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/message_dialog.h"

namespace vorn {

namespace {

constexpr int kConfirmIndex = 1;

MessageDialogContent confirmMessage(const ConfirmDialogContent& dialogMessage) {
  return MessageDialogContent{
      dialogMessage.objectName,
      dialogMessage.title,
      dialogMessage.text,
      {MessageDialogButton{dialogMessage.cancelText,
                           dialogMessage.objectName + QStringLiteral("Cancel")},
       MessageDialogButton{dialogMessage.confirmText,
                           dialogMessage.objectName + QStringLiteral("Confirm"), true, true}},
      true};
}

}  // namespace

ConfirmDialog::ConfirmDialog(QWidget* host, const ThemeController& theme,
                             const ConfirmDialogContent& dialogMessage)
    : ModalOverlay(host, theme, true, metrics::kDialogMaxWidth) {
  setObjectName(dialogMessage.objectName);
  buildMessageCard(*this, theme.theme(), confirmMessage(dialogMessage),
                   [this](int index) { confirmed_ = index == kConfirmIndex; });
  connect(this, &ModalOverlay::dismissed, this, [this] { emit finished(confirmed_); });
}

}  // namespace vorn
