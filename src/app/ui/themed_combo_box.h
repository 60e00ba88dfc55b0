#pragma once

#include "app/ui/pointer_checked_combo_box.h"

namespace vorn {

class ThemeController;

// A drop-down whose box and list the style sheets draw; this draws its arrow
// in the theme's secondary text colour, which no sheet rule can give it.
class ThemedComboBox : public PointerCheckedComboBox {
 public:
  ThemedComboBox(const ThemeController& theme, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const ThemeController& theme_;
};

}  // namespace vorn
