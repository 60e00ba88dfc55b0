#pragma once

#include <QObject>
#include <QString>

namespace vorn::platform {
class Engine;
}

namespace vorn {

enum class WindowRole { main, player };

// Everything one window's application instance owns. Created by the entry
// routine, parented to the window's engine, destroyed with it. Nothing here is
// shared with another window.
class AppContext : public QObject {
  Q_OBJECT

 public:
  explicit AppContext(platform::Engine* engine);
  ~AppContext() override;

  platform::Engine* engine() const { return engine_; }
  int windowId() const;
  const QString& launchText() const;
  WindowRole role() const { return role_; }
  bool isPlayerWindow() const { return role_ == WindowRole::player; }

 private:
  platform::Engine* engine_;
  WindowRole role_;
};

// The player window is the one whose launch text is a JSON object with
// "businessId" equal to "player_window"; any other text is the main window.
WindowRole roleFromLaunchText(const QString& launchText);

}  // namespace vorn
