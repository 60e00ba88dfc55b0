#include "app/features/library/library_services.h"

#include "app/app_context.h"

namespace vorn {

LibraryServices libraryServicesOf(AppContext& context, const ThemeController& theme) {
  return {context.auth(), context.playbackMemory(), context.cloudSync(), theme, context.images(),
          {}};
}

}  // namespace vorn
