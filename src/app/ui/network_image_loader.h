#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

#include "platform/async/alive_token.h"

class QWidget;

namespace vorn::platform {
class ImageSource;
}  // namespace vorn::platform

namespace vorn {

// The device pixels of a box of `box` logical pixels in `widget` (at the
// ratio of the screen it is on): the size a network image is decoded at.
QSize imagePixelsFor(const QWidget& widget, const QSizeF& box);

// Loads a poster or banner for a widget, decoded for a box of `devicePixels`
// (see imagePixelsFor): the cached image at once, else a fetch whose image
// goes to `apply` while `alive` holds. `onFailure` runs (while alive) when the
// image cannot be fetched or decoded. Never fails. Returns whether the image
// was in the cache (and applied already).
bool loadNetworkImage(platform::ImageSource& images, const QString& url, QSize devicePixels,
                      platform::AliveToken alive, std::function<void(QImage)> apply,
                      std::function<void()> onFailure = {});

// The same for an image kept as sent.
bool loadNetworkImage(platform::ImageSource& images, const QString& url, platform::AliveToken alive,
                      std::function<void(QImage)> apply, std::function<void()> onFailure = {});

}  // namespace vorn
