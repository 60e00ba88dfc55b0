#pragma once

#include "app/features/player_window/player_window_screen.h"

namespace vorn {

class AppContext;

// The player window screen's services over the window's AppContext: the
// detail page and the sign-in page as pages, the window's exit save, its
// release queue, the session and the unauthorised slot of its API client.
PlayerWindowScreenServices playerWindowScreenServicesOf(AppContext& context,
                                                        const ThemeController& theme);

}  // namespace vorn
