#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QScrollArea;
class QWidget;

namespace vorn {

struct AppThemeData;

// Small pieces shared by the in-window dialogs.
QLabel* dialogLabel(const QString& text, const QString& objectName, const QFont& font,
                    QWidget* parent);
// Texts of the dialog in the theme's primary text colour.
void useTextColour(QWidget* dialog, const AppThemeData& theme);
// A scroll area that shows the card through it.
void seeThrough(QScrollArea* scroll, QWidget* content);

}  // namespace vorn
