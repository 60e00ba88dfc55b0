#include "app/ui/themed_combo_box.h"

#include "app/theme/theme_controller.h"
#include "app/ui/drop_down_arrow.h"

namespace vorn {

ThemedComboBox::ThemedComboBox(const ThemeController& theme, QWidget* parent)
    : PointerCheckedComboBox(parent), theme_(theme) {
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

void ThemedComboBox::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  const AppThemeData& theme = theme_.theme();
  paintDropDownArrow(this, isEnabled() ? theme.colors.textSecondary : theme.colors.textHint);
}

}  // namespace vorn
