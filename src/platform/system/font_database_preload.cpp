#include "platform/system/font_database_preload.h"

#include <QFontDatabase>
#include <utility>

namespace vorn::platform {

void FontDatabasePreload::loadFontDatabase() { QFontDatabase::families(); }

FontDatabasePreload::FontDatabasePreload(std::function<void()> load)
    : loader_(std::move(load)) {}

FontDatabasePreload::~FontDatabasePreload() {
  if (loader_.joinable()) loader_.join();
}

}  // namespace vorn::platform
