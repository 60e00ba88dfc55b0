#include "app/ui/dialog_parts.h"

#include <QLabel>
#include <QScrollArea>

#include "app/theme/app_theme.h"
#include "app/ui/label_text_color.h"
#include "app/theme/themed_widget.h"
#include "app/ui/clamped_label.h"

namespace vorn {

QLabel* dialogLabel(const QString& text, const QString& objectName, const QFont& font,
                    QWidget* parent) {
  auto* widget = new WrappingLabel(text, parent);
  widget->setObjectName(objectName);
  widget->setFont(font);
  return widget;
}

QLabel* styledDialogLabel(const QString& text, const TextStyle& style, const AppThemeData& theme,
                          QWidget* parent) {
  auto* label = new WrappingLabel(text, parent);
  label->setFont(theme.font(style));
  setLabelTextColor(label, style.color);
  return label;
}

QLabel* colouredDialogLabel(const QString& text, const QFont& font, const QColor& color,
                            QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
  label->setWordWrap(true);
  return label;
}

QString dangerButtonStyleSheet() {
  return QStringLiteral("QPushButton { background: %1; color: %2; }")
      .arg(QColor::fromRgba(AppTheme::kError).name(), QColor::fromRgba(AppTheme::kOnAccent).name());
}

namespace {

void setDialogTextColours(QPalette& palette, const AppThemeData& theme) {
  palette.setColor(QPalette::WindowText, theme.colors.textPrimary);
  palette.setColor(QPalette::Text, theme.colors.textPrimary);
}

}  // namespace

void useTextColour(QWidget* dialog, const AppThemeData& theme) {
  QPalette palette = dialog->palette();
  setDialogTextColours(palette, theme);
  dialog->setPalette(palette);
}

void useTextColour(QWidget* widget, const ThemeController& theme) {
  setThemedPalette(widget, theme, setDialogTextColours);
}

void seeThrough(QScrollArea* scroll, QWidget* content) {
  scroll->viewport()->setAutoFillBackground(false);
  content->setAutoFillBackground(false);
}

}  // namespace vorn
