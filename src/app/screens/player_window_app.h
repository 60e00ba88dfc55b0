#pragma once

#include <QString>
#include <QWidget>

#include "platform/core/json.h"

namespace vorn::platform {
class WindowController;
}

namespace vorn {

// The player window's root. It stays hidden until the main window sends
// "window_show"; its detail page comes with the player window's screens.
class PlayerWindowApp : public QWidget {
  Q_OBJECT

 public:
  PlayerWindowApp(platform::WindowController* window, Json video, QString appName,
                  QWidget* parent = nullptr);

  const Json& video() const { return video_; }

 private:
  Json video_;
};

}  // namespace vorn
