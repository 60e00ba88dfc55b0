#include "app/features/browse/browse_services.h"

#include "app/app_context.h"

namespace vorn {

BrowseServices browseServicesOf(AppContext& context, const ThemeController& theme) {
  return {context.api(), theme, context.images(), &context.navigation()};
}

}  // namespace vorn
