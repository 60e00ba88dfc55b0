#pragma once

#include "app/features/detail/recommendations/detail_related_controller.h"

class QWidget;

namespace vorn {

class ThemeController;

// The search captcha as RotateCaptchaDialog over `host`'s window.
ActorWorksCaptchaPrompt dialogSearchCaptchaPrompt(QWidget* host, const ThemeController& theme,
                                              ApiService& api);

}  // namespace vorn
