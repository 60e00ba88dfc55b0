#include "app/widgets/confirm_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"

namespace vorn {

namespace {

constexpr int kConfirmPadding = 24;

QLabel* confirmDialogLabel(const QString& text, const TextStyle& style, const AppThemeData& theme,
                           QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  label->setFont(theme.font(style));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, style.color);
  label->setPalette(palette);
  return label;
}

}  // namespace

ConfirmDialog::ConfirmDialog(QWidget* host, const ThemeController& theme,
                             const ConfirmDialogSpec& spec)
    : ModalOverlay(host, theme, true, metrics::kDialogMaxWidth) {
  setObjectName(spec.objectName);
  const AppThemeData& data = theme.theme();
  QWidget* box = card();
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(kConfirmPadding, kConfirmPadding, kConfirmPadding, kConfirmPadding);
  column->setSpacing(16);
  QLabel* title = confirmDialogLabel(spec.title, data.dialogTitle, data, box);
  title->setObjectName(spec.objectName + QStringLiteral("Title"));
  column->addWidget(title);
  QLabel* text = confirmDialogLabel(spec.text, data.dialogContent, data, box);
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
  confirm->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; }")
                             .arg(QColor::fromRgba(AppTheme::kError).name()));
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
