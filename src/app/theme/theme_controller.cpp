#include "app/theme/theme_controller.h"

namespace vorn {

ThemeController::ThemeController(QObject* parent)
    : QObject(parent), theme_(AppTheme::themeFor(mode_, typography_)) {}

void ThemeController::setMode(ThemeMode mode) {
  mode_ = mode;
  rebuild();
}

void ThemeController::setTypography(const Typography& typography) {
  typography_ = typography;
  rebuild();
}

void ThemeController::rebuild() {
  theme_ = AppTheme::themeFor(mode_, typography_);
  emit changed();
}

}  // namespace vorn
