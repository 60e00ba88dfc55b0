#include "app/ui/message_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/dialog_parts.h"
#include "app/ui/modal_overlay.h"

namespace vorn {

void buildMessageCard(ModalOverlay& overlay, const AppThemeData& theme,
                      const MessageDialogContent& dialogMessage, std::function<void(int)> pressed) {
  QWidget* card = overlay.card();
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(metrics::kMessageDialogPadding, metrics::kMessageDialogPadding,
                             metrics::kMessageDialogPadding, metrics::kMessageDialogPadding);
  column->setSpacing(metrics::kMessageDialogGap);
  QLabel* title = styledDialogLabel(dialogMessage.title, theme.dialogTitle, theme, card);
  title->setObjectName(dialogMessage.objectName + QStringLiteral("Title"));
  column->addWidget(title);
  QLabel* text = styledDialogLabel(dialogMessage.text, theme.dialogContent, theme, card);
  text->setObjectName(dialogMessage.objectName + QStringLiteral("Text"));
  column->addWidget(text);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  for (int index = 0; index < static_cast<int>(dialogMessage.buttons.size()); ++index) {
    const MessageDialogButton& button = dialogMessage.buttons[index];
    auto* widget = new QPushButton(button.text, card);
    widget->setObjectName(button.objectName);
    if (!button.primary) widget->setProperty("buttonRole", QStringLiteral("text"));
    if (button.destructive) {
      widget->setStyleSheet(dangerButtonStyleSheet());
    }
    QObject::connect(widget, &QAbstractButton::clicked, &overlay,
                     [pressed, index, overlay = &overlay] {
                       pressed(index);
                       overlay->dismiss();
                     });
    row->addWidget(widget);
  }
  column->addLayout(row);
}

QCoro::Task<std::optional<int>> showMessageDialog(QWidget* host, const ThemeController& theme,
                                                  MessageDialogContent dialogMessage) {
  if (!host) co_return std::nullopt;
  auto pressed = std::make_shared<std::optional<int>>();
  auto* overlay =
      new ModalOverlay(host, theme, dialogMessage.barrierDismissible, metrics::kDialogMaxWidth);
  overlay->setObjectName(dialogMessage.objectName);
  buildMessageCard(*overlay, theme.theme(), dialogMessage,
                   [pressed](int index) { *pressed = index; });
  overlay->open();
  co_await overlay->closed();
  co_return *pressed;
}

}  // namespace vorn
