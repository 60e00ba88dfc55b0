#include "app/ui/label_text_color.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QStyle>

namespace vorn {

void setPaletteKeptByStyle(QWidget* widget, const QPalette& palette) {
  if (!widget->testAttribute(Qt::WA_WState_Polished)) {
    widget->setPalette(palette);  // the first polish records it
    return;
  }
  QStyle* style = widget->style();
  style->unpolish(widget);
  widget->setPalette(palette);
  style->polish(widget);
}

void setLabelTextColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  setPaletteKeptByStyle(label, palette);
}

}  // namespace vorn
