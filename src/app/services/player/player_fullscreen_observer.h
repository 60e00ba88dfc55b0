#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "platform/windows/window_controller.h"

namespace vorn {

// Follows the pages of the player window's page stack and can leave the
// video's full-screen page and the window's own full screen before the video
// goes away.
class PlayerFullscreenObserver {
 public:
  PlayerFullscreenObserver(QWidget* window, QPointer<platform::WindowController> controller);

  void didPush(QWidget* route, QWidget* previousRoute);
  void didPop(QWidget* route, QWidget* previousRoute);
  void didRemove(QWidget* route, QWidget* previousRoute);
  void didReplace(QWidget* newRoute, QWidget* oldRoute);
  QList<QWidget*> routes() const;

  // Under the window's full-screen lock: closes the video's full-screen page
  // when it is open and waits for the end of the frame, then switches the
  // window's full screen off in every case.
  QCoro::Task<void> exitPlayerFullscreen();

 private:
  void removeFirst(QWidget* route);

  QPointer<QWidget> window_;
  QPointer<platform::WindowController> controller_;
  QList<QPointer<QWidget>> routes_;
};

}  // namespace vorn
