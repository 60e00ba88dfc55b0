#pragma once

#include <QWidget>

#include "app/screens/main_screen_settings.h"

namespace vorn {

class ThemeController;

// The sign-in dialog's panel: given the application name, the success
// callback and the close callback. Until the sign-in screens exist, a
// placeholder that can only close.
QWidget* createLoginPanel(LoginPanelInputs inputs, const ThemeController& theme, QWidget* parent);

}  // namespace vorn
