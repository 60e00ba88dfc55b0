#pragma once

#include <QString>

namespace vorn {

// Makes an image address from a server record loadable: trims white space at
// both ends and puts "https:" before an address that begins with "//". Any
// other text, the empty one included, comes back trimmed.
QString normalizeImageUrl(const QString& url);

}  // namespace vorn
