#include "app/widgets/dialog_parts.h"

#include <QLabel>
#include <QScrollArea>

#include "app/theme/app_theme.h"

namespace vorn {

QLabel* dialogLabel(const QString& text, const QString& objectName, const QFont& font,
                    QWidget* parent) {
  auto* widget = new QLabel(text, parent);
  widget->setObjectName(objectName);
  widget->setWordWrap(true);
  widget->setFont(font);
  return widget;
}

void useTextColour(QWidget* dialog, const AppThemeData& theme) {
  QPalette palette = dialog->palette();
  palette.setColor(QPalette::WindowText, theme.colors.textPrimary);
  palette.setColor(QPalette::Text, theme.colors.textPrimary);
  dialog->setPalette(palette);
}

void seeThrough(QScrollArea* scroll, QWidget* content) {
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
}

}  // namespace vorn
