#include "platform/media/video_picture_choice.h"

#include <QWidget>

namespace vorn::platform {
namespace {

constexpr const char* kPicturesAsImages = "vornVideoPicturesAsImages";

}  // namespace

void drawVideoPicturesAsImages(QWidget* window) {
  if (window) window->window()->setProperty(kPicturesAsImages, true);
}

bool drawsVideoPicturesAsImages(const QWidget* widget) {
  return widget && widget->window()->property(kPicturesAsImages).toBool();
}

}  // namespace vorn::platform
