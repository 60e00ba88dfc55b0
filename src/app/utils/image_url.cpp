#include "app/utils/image_url.h"

namespace vorn {

QString normalizeImageUrl(const QString& url) {
  const QString trimmed = url.trimmed();
  if (trimmed.startsWith(QStringLiteral("//"))) return QStringLiteral("https:") + trimmed;
  return trimmed;
}

}  // namespace vorn
