#pragma once

#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

#include "platform/tray/system_tray.h"

namespace vorn::testing {

// A tray icon that only remembers what it was told; a test clicks it.
class FakeSystemTray : public platform::SystemTray {
  Q_OBJECT

 public:
  FakeSystemTray() = default;

  void setIcon(const QIcon& icon) override { iconSet = !icon.isNull(); }
  void setToolTip(const QString& text) override { toolTip = text; }
  void setContextMenu(std::vector<platform::TrayMenuItem> items) override { menu = std::move(items); }
  void popUpContextMenu() override { ++menuPopUps; }
  void destroy() override { destroyed = true; }

  void pressLeft() { emit leftButtonPressed(); }
  void pressRight() { emit rightButtonPressed(); }
  void clickMenuItem(const QString& key) { emit menuItemClicked(key); }

  bool iconSet = false;
  QString toolTip;
  std::vector<platform::TrayMenuItem> menu;
  int menuPopUps = 0;
  bool destroyed = false;
};

// Makes fake tray icons and keeps track of them.
class FakeTrays {
 public:
  platform::SystemTrayFactory factory();
  // The newest icon while it exists, else null.
  FakeSystemTray* current() const;
  int created() const { return static_cast<int>(trays_.size()); }
  // An icon exists and has not been destroyed.
  bool isShown() const;

 private:
  std::vector<QPointer<FakeSystemTray>> trays_;
};

}  // namespace vorn::testing
