#pragma once

#include "platform/platform_api.h"
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace vorn::platform {

// One entry of the tray icon's context menu; a click reports its key from the
// event loop, after the menu has finished with it.
struct TrayMenuItem {
  QString key;
  QString label;
  bool separator = false;
  bool enabled = true;
};

// The icon of the program in the system tray (notification area), with its
// tooltip and a keyed context menu. The icon is shown from creation until
// destroy() or the object's end.
class VORN_PLATFORM_API SystemTray : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~SystemTray() override;

  virtual void setIcon(const QIcon& icon) = 0;
  virtual void setToolTip(const QString& toolTip) = 0;
  virtual void setContextMenu(std::vector<TrayMenuItem> items) = 0;
  // Shows the context menu at the pointer.
  virtual void popUpContextMenu() = 0;
  // Takes the icon out of the tray for good.
  virtual void destroy() = 0;

 signals:
  void leftButtonPressed();
  void rightButtonPressed();
  void menuItemClicked(const QString& key);
};

using SystemTrayFactory = std::function<std::unique_ptr<SystemTray>()>;

// The tray icon of the desktop (QSystemTrayIcon).
std::unique_ptr<SystemTray> createSystemTray();

}  // namespace vorn::platform
