#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace vorn {

// Labels for text that comes from the service or a user (titles, names, comments,
// notices, the service's messages). A QLabel left to decide reads a text that looks like
// markup ("<b>…", "<img width=4000 …>", "&lt;") as rich text, so anyone who chooses such a
// text would restyle the screen; these labels show it exactly as it is. Labels the code
// itself formats as rich text set Qt::RichText afterwards and escape the outside parts.
QLabel* plainTextLabel(const QString& text = {}, QWidget* parent = nullptr);

// Makes `label` plain and shows `text` on it.
void setPlainText(QLabel* label, const QString& text);

// A tool tip that shows `text` as it is: tool tips read a text that looks like markup as rich
// text, so it goes as escaped rich text ("" stays "": no tool tip).
QString plainToolTip(const QString& text);

}  // namespace vorn
