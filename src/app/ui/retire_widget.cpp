#include "app/ui/retire_widget.h"

#include <QWidget>

namespace vorn {

void retireWidget(QWidget* part) {
  if (!part) return;
  part->hide();
  part->setParent(nullptr);
  part->deleteLater();
}

}  // namespace vorn
