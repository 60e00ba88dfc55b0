#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "platform/async/alive_token.h"

namespace vorn::platform {
class ImageSource;
}  // namespace vorn::platform

namespace vorn {

// Loads a poster or banner for a widget: the cached image at once, else a
// fetch whose image goes to `apply` while `alive` holds. `onFailure` runs
// (while alive) when the image cannot be fetched or decoded. Never fails.
// Returns whether the image was in the cache (and applied already).
bool loadNetworkImage(platform::ImageSource& images, const QString& url, platform::AliveToken alive,
                      std::function<void(QImage)> apply, std::function<void()> onFailure = {});

}  // namespace vorn
