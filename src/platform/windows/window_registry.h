#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "platform/engine/engine.h"

namespace vorn::platform {

struct WindowInfo {
  int id = 0;
  QString launchText;
};

// The process's list of top-level windows, each with its own Engine. The host
// creates the first window; the application creates later ones (the player
// window) hidden, with a launch text.
class WindowRegistry : public QObject {
  Q_OBJECT

 public:
  // Runs the application's entry routine on a new window's engine.
  using EngineStarter = std::function<void(Engine* engine)>;

  static WindowRegistry& instance();

  void setEngineStarter(EngineStarter starter) { starter_ = std::move(starter); }

  // Creates a hidden top-level window with its engine and starts the
  // application on it. Returns the new window's id.
  int createWindow(const QString& launchText, const QString& title = {},
                   const QRect& geometry = {});

  std::vector<WindowInfo> windows() const;
  Engine* engine(int windowId) const;
  QWidget* window(int windowId) const;

  // For tests: forget every window (they are destroyed).
  void closeAll();

 signals:
  void windowCreated(int windowId);
  void windowDestroyed(int windowId);

 private:
  WindowRegistry() = default;

  struct Entry {
    QPointer<QWidget> window;
    QPointer<Engine> engine;
    QString launchText;
  };
  std::map<int, Entry> windows_;
  int nextId_ = 0;
  EngineStarter starter_;
};

}  // namespace vorn::platform
