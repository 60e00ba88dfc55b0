#include "app/features/library/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/dialog_parts.h"

namespace vorn {

ConfirmDialog::ConfirmDialog(QWidget* host, const ThemeController& theme,
                             const ConfirmDialogSpec& spec)
    : ModalOverlay(host, theme, true, metrics::kDialogMaxWidth) {
  setObjectName(spec.objectName);
  const AppThemeData& data = theme.theme();
  QWidget* box = card();
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(metrics::kMessageDialogPadding, metrics::kMessageDialogPadding,
                             metrics::kMessageDialogPadding, metrics::kMessageDialogPadding);
  column->setSpacing(metrics::kMessageDialogGap);
  QLabel* title = styledDialogLabel(spec.title, data.dialogTitle, data, box);
  title->setObjectName(spec.objectName + QStringLiteral("Title"));
  column->addWidget(title);
  QLabel* text = styledDialogLabel(spec.text, data.dialogContent, data, box);
  text->setObjectName(spec.objectName + QStringLiteral("Text"));
  column->addWidget(text);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* cancel = new QPushButton(spec.cancelText, box);
  cancel->setObjectName(spec.objectName + QStringLiteral("Cancel"));
  cancel->setProperty("buttonRole", QStringLiteral("text"));
  row->addWidget(cancel);
  auto* confirm = new QPushButton(spec.confirmText, box);
  confirm->setObjectName(spec.objectName + QStringLiteral("Confirm"));
  confirm->setStyleSheet(dangerButtonStyleSheet());
  row->addWidget(confirm);
  column->addLayout(row);
  connect(cancel, &QAbstractButton::clicked, this, [this] { dismiss(); });
  connect(confirm, &QAbstractButton::clicked, this, [this] {
    confirmed_ = true;
    dismiss();
  });
  connect(this, &ModalOverlay::dismissed, this, [this] { emit finished(confirmed_); });
}

}  // namespace vorn
