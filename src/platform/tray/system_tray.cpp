#include "platform/tray/system_tray.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vorn::platform {

SystemTray::~SystemTray() = default;

namespace {

class QtSystemTray final : public SystemTray {
 public:
  QtSystemTray() {
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](auto reason) {
      if (reason == QSystemTrayIcon::Trigger) emit leftButtonPressed();
      if (reason == QSystemTrayIcon::Context) emit rightButtonPressed();
    });
    // The menu is not handed to the icon: the application pops it up on a
    // right press, so it shows once whatever the desktop does by itself.
  }
  ~QtSystemTray() override { icon_.hide(); }

  void setIcon(const QIcon& icon) override {
    icon_.setIcon(icon);
    if (!destroyed_) icon_.show();
  }
  void setToolTip(const QString& toolTip) override { icon_.setToolTip(toolTip); }

  void setContextMenu(std::vector<TrayMenuItem> items) override {
    menu_.clear();
    for (const TrayMenuItem& item : items) {
      if (item.separator) {
        menu_.addSeparator();
        continue;
      }
      QAction* action = menu_.addAction(item.label);
      action->setEnabled(item.enabled);
      action->setObjectName(item.key);
      const QString key = item.key;
      // Reported once the menu is done with the click: its receiver may end
      // the tray (the exit item does), and a menu deleted inside its own click
      // writes to itself after it is gone as the click returns.
      connect(
          action, &QAction::triggered, this, [this, key] { emit menuItemClicked(key); },
          Qt::QueuedConnection);
    }
  }

  void popUpContextMenu() override { menu_.popup(QCursor::pos()); }

  void destroy() override {
    destroyed_ = true;
    icon_.hide();
  }

 private:
  QMenu menu_;
  QSystemTrayIcon icon_;
  bool destroyed_ = false;
};

}  // namespace

std::unique_ptr<SystemTray> createSystemTray() { return std::make_unique<QtSystemTray>(); }

}  // namespace vorn::platform
