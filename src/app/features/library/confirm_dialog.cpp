#include "app/features/library/confirm_dialog.h"

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/message_dialog.h"

namespace vorn {

namespace {

constexpr int kConfirmIndex = 1;

MessageDialogSpec confirmMessage(const ConfirmDialogSpec& spec) {
  return MessageDialogSpec{
      spec.objectName,
      spec.title,
      spec.text,
      {MessageDialogButton{spec.cancelText, spec.objectName + QStringLiteral("Cancel")},
       MessageDialogButton{spec.confirmText, spec.objectName + QStringLiteral("Confirm"), true,
                           true}},
      true};
}

}  // namespace

ConfirmDialog::ConfirmDialog(QWidget* host, const ThemeController& theme,
                             const ConfirmDialogSpec& spec)
    : ModalOverlay(host, theme, true, metrics::kDialogMaxWidth) {
  setObjectName(spec.objectName);
  buildMessageCard(*this, theme.theme(), confirmMessage(spec),
                   [this](int index) { confirmed_ = index == kConfirmIndex; });
  connect(this, &ModalOverlay::dismissed, this, [this] { emit finished(confirmed_); });
}

}  // namespace vorn
