#include "app/widgets/label_text_color.h"

#include <QColor>
#include <QLabel>
#include <QPalette>

namespace vorn {

void setLabelTextColor(QLabel* label, const QColor& color) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, color);
  label->setPalette(palette);
}

}  // namespace vorn
