#include "platform/windows/display_info.h"

#include <QGuiApplication>
#include <QScreen>

namespace vorn::platform {

std::vector<DisplayInfo> displays() {
  std::vector<DisplayInfo> list;
  const QScreen* primary = QGuiApplication::primaryScreen();
  for (const QScreen* screen : QGuiApplication::screens()) {
    list.push_back({screen->name(), screen->geometry(), screen->availableGeometry(),
                    screen->devicePixelRatio(), screen == primary});
  }
  return list;
}

}  // namespace vorn::platform
