#include "app/theme/themed_widget.h"

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/ui/label_text_color.h"

namespace vorn {

namespace {

QString themedWidgetBindingName(const QString& aspect) {
  return QStringLiteral("themeBinding:") + aspect;
}

}  // namespace

void bindToTheme(QWidget* widget, const ThemeController& theme, const QString& aspect,
                 std::function<void(const AppThemeData&)> apply) {
  const QString name = themedWidgetBindingName(aspect);
  delete widget->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
  // The binding is a child of the widget: the connection ends with either.
  auto* binding = new QObject(widget);
  binding->setObjectName(name);
  apply(theme.theme());
  QObject::connect(&theme, &ThemeController::changed, binding,
                   [&theme, apply = std::move(apply)] { apply(theme.theme()); });
}

void setThemedStyleSheet(QWidget* widget, const ThemeController& theme,
                         std::function<QString(const AppThemeData&)> make) {
  bindToTheme(widget, theme, QStringLiteral("styleSheet"),
              [widget, make = std::move(make)](const AppThemeData& data) {
                const QString sheet = make(data);
                if (widget->styleSheet() != sheet) widget->setStyleSheet(sheet);
              });
}

void setThemedPalette(QWidget* widget, const ThemeController& theme,
                      std::function<void(QPalette&, const AppThemeData&)> adjust) {
  bindToTheme(widget, theme, QStringLiteral("palette"),
              [widget, adjust = std::move(adjust)](const AppThemeData& data) {
                QPalette palette = widget->palette();
                adjust(palette, data);
                setPaletteKeptByStyle(widget, palette);
              });
}

void setThemedLabelColor(QLabel* label, const ThemeController& theme,
                         std::function<QColor(const AppThemeData&)> pick) {
  bindToTheme(label, theme, QStringLiteral("palette"),
              [label, pick = std::move(pick)](const AppThemeData& data) {
                setLabelTextColor(label, pick(data));
              });
}

void setThemedLabelColor(QLabel* label, const ThemeController& theme,
                         QColor DesktopThemeColors::*role) {
  setThemedLabelColor(label, theme, [role](const AppThemeData& data) { return data.colors.*role; });
}

void setThemedIcon(QLabel* label, const ThemeController& theme, AppIcon icon,
                   QColor DesktopThemeColors::*role, int size) {
  bindToTheme(label, theme, QStringLiteral("icon"), [label, icon, role, size](const AppThemeData& data) {
    label->setPixmap(AppIcons::icon(icon, data.colors.*role, size).pixmap(size, size));
  });
}

void setThemedIcon(QAbstractButton* button, const ThemeController& theme, AppIcon icon,
                   QColor DesktopThemeColors::*role, int size) {
  bindToTheme(button, theme, QStringLiteral("icon"), [button, icon, role, size](const AppThemeData& data) {
    button->setIcon(AppIcons::icon(icon, data.colors.*role, size));
  });
}

void setThemedFont(QWidget* widget, const ThemeController& theme,
                   std::function<QFont(const AppThemeData&)> make) {
  bindToTheme(widget, theme, QStringLiteral("font"),
              [widget, make = std::move(make)](const AppThemeData& data) {
                widget->setFont(make(data));
              });
}

void setThemedFont(QWidget* widget, const ThemeController& theme, double size, int designWeight) {
  setThemedFont(widget, theme, [size, designWeight](const AppThemeData& data) {
    return data.font(size, designWeight);
  });
}

QLabel* newCardTextLabel(const QString& text, QWidget* parent, const ThemeController& theme,
                         double size, int designWeight, QColor DesktopThemeColors::*role) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  setThemedFont(label, theme, size, designWeight);
  setThemedLabelColor(label, theme, role);
  return label;
}

}  // namespace vorn
