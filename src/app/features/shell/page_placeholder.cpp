#include "app/features/shell/page_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

#include "app/theme/theme_controller.h"
#include "app/ui/dialog_parts.h"
#include "app/theme/themed_widget.h"

namespace vorn {

PagePlaceholder::PagePlaceholder(const QString& name, const QString& key,
                                 const ThemeController& theme, QWidget* parent)
    : QWidget(parent), key_(key) {
  setObjectName(QStringLiteral("pagePlaceholder"));
  useTextColour(this, theme);
  auto* column = new QVBoxLayout(this);
  column->addStretch(1);
  auto* title = new QLabel(name, this);
  title->setObjectName(QStringLiteral("pagePlaceholderName"));
  title->setAlignment(Qt::AlignCenter);
  setThemedFont(title, theme,
                [](const AppThemeData& now) { return now.font(now.text.headlineSmall); });
  setThemedStyleSheet(title, theme, [](const AppThemeData& now) {
    return QStringLiteral("color: %1;").arg(now.colors.textPrimary.name());
  });
  column->addWidget(title);
  auto* keyLabel = new QLabel(key, this);
  keyLabel->setObjectName(QStringLiteral("pagePlaceholderKey"));
  keyLabel->setAlignment(Qt::AlignCenter);
  setThemedFont(keyLabel, theme,
                [](const AppThemeData& now) { return now.font(now.text.bodySmall); });
  setThemedStyleSheet(keyLabel, theme, [](const AppThemeData& now) {
    return QStringLiteral("color: %1;").arg(now.colors.textSecondary.name());
  });
  column->addWidget(keyLabel);
  column->addStretch(1);
}

}  // namespace vorn
