#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

namespace vorn {

struct AppThemeData;
class ThemeController;
struct TextStyle;

// Small pieces shared by the in-window dialogs.
QLabel* dialogLabel(const QString& text, const QString& objectName, const QFont& font,
                    QWidget* parent);
// The dialog's own text colours (its palette) in the theme's primary text
// colour. A label inside does not take them once a style sheet styles the
// dialog (it gets the application's palette): give each label its own colour.
void useTextColour(QWidget* dialog, const AppThemeData& theme);
// The same, again after every theme switch.
void useTextColour(QWidget* widget, const ThemeController& theme);
// A wrapped label in a text style of the theme (its font and colour).
QLabel* styledDialogLabel(const QString& text, const TextStyle& style, const AppThemeData& theme,
                          QWidget* parent);
// A wrapped label in `font`, its text drawn in `color` (through its palette).
QLabel* colouredDialogLabel(const QString& text, const QFont& font, const QColor& color,
                            QWidget* parent);
// The style sheet of a red button for an action that cannot be undone.
QString dangerButtonStyleSheet();
// A scroll area that shows the card through it.
void seeThrough(QScrollArea* scroll, QWidget* content);

}  // namespace vorn
