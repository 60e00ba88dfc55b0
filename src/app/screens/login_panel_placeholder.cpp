#include "app/screens/login_panel_placeholder.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/theme/theme_controller.h"
#include "app/widgets/dialog_parts.h"

namespace vorn {

QWidget* createLoginPanel(LoginPanelInputs inputs, const ThemeController& theme, QWidget* parent) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QStringLiteral("loginPanelPlaceholder"));
  const AppThemeData& data = theme.theme();
  useTextColour(panel, data);
  auto* column = new QVBoxLayout(panel);
  column->addStretch(1);
  auto* title = new QLabel(QStringLiteral("登录 ") + inputs.appName, panel);
  title->setAlignment(Qt::AlignCenter);
  title->setFont(data.font(data.text.headlineSmall));
  column->addWidget(title);
  auto* key = new QLabel(QStringLiteral("LoginScreen"), panel);
  key->setAlignment(Qt::AlignCenter);
  column->addWidget(key);
  column->addStretch(1);
  auto* close = new QPushButton(QStringLiteral("关闭"), panel);
  close->setObjectName(QStringLiteral("loginPanelClose"));
  QObject::connect(close, &QAbstractButton::clicked, panel, [onClose = inputs.onClose] {
    if (onClose) onClose();
  });
  column->addWidget(close, 0, Qt::AlignRight);
  return panel;
}

}  // namespace vorn
