#include "platform/media/video_picture_choice.h"

#include <QWidget>

namespace vorn::platform {
namespace {

constexpr const char* kPicturesAsImages = "vornVideoPicturesAsImages";

}  // namespace

void drawVideoPicturesAsImages(QWidget* widget) {
  if (widget) widget->setProperty(kPicturesAsImages, true);
}

bool drawsVideoPicturesAsImages(const QWidget* widget) {
  for (const QWidget* current = widget; current; current = current->parentWidget()) {
    if (current->property(kPicturesAsImages).toBool()) return true;
    if (current->isWindow()) break;
  }
  return false;
}

}  // namespace vorn::platform
