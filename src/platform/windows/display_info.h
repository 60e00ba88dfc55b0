#pragma once

#include <QRect>
#include <QString>
#include <vector>

namespace vorn::platform {

// One display as the window platform sees it, in logical pixels.
struct DisplayInfo {
  QString name;
  QRect geometry;  // the whole display
  QRect workArea;  // the part windows may use: without task bars and panels
  qreal scaleFactor = 1.0;
  bool primary = false;
};

// Every connected display, in the system's order.
std::vector<DisplayInfo> displays();

}  // namespace vorn::platform
