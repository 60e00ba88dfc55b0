#pragma once

#include "platform/platform_api.h"
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include "platform/core/json.h"
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/windows/window_method_call.h"

namespace vorn::platform {

class PendingReply;

struct WindowInfo {
  int id = 0;
  QString launchText;
};

// The process's list of top-level windows, each with its own Engine, and the
// window channel between them. The host creates the first window; the
// application creates later ones (the player window) hidden, with a launch
// text.
//
// A window leaves the list as soon as it accepts a close request (or is
// destroyed); closing a window destroys it with its engine and everything
// the engine owns.
//
// Window channel: invoke() carries a named method call to another window's
// handler (Engine::setWindowMethodHandler) through the event loop, never
// inside the caller's stack. Arguments and result are standard codec values
// (null, bool, integer, real, text, list, text-keyed map), copied across. A
// call fails with
// - InvalidArgumentError "the arguments of "<method>" cannot be carried by
//   the standard codec" (and "the result of "<method>" …" for the reply);
// - InvalidArgumentError "the time limit must be positive";
// - StateError "window <id> is not open" when the target is not in the list;
// - StateError "window <id> closed before answering "<method>"" when the
//   target closes while the call waits;
// - NotImplementedError "window <id> has no handler for "<method>"" when the
//   target has removed its handler (a call that reaches a window before its
//   first handler waits for it, within the time limit);
// - TimeoutError "window <id> did not answer "<method>" within <n> ms" when
//   the time limit passes (the handler's late result is dropped);
// - a copy of the handler's failure (same kind and message) otherwise.
class VORN_PLATFORM_API WindowRegistry : public QObject {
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

  // The open windows in the order of creation.
  std::vector<WindowInfo> windows() const;
  Engine* engine(int windowId) const;
  QWidget* window(int windowId) const;

  // Calls `method` on window `toWindowId` on behalf of window `fromWindowId`.
  QCoro::Task<vorn::Json> invoke(int fromWindowId, int toWindowId, std::string method,
                                             vorn::Json arguments,
                                             std::chrono::milliseconds timeout);

  // Calls `method` on every open window other than `fromWindowId`, all at
  // once, each with its own time limit; gives every window's outcome in the
  // order of windows(). Only invalid arguments fail the whole broadcast.
  QCoro::Task<std::vector<WindowCallOutcome>> broadcast(int fromWindowId, std::string method,
                                                        vorn::Json arguments,
                                                        std::chrono::milliseconds timeout);

  // Destroys every window the registry made, also those closed but not yet
  // deleted by Qt (tests; the host at the end).
  void closeAll();

 signals:
  void windowCreated(int windowId);
  // The window has left the list (closed or destroyed).
  void windowDestroyed(int windowId);

 private:
  WindowRegistry() = default;

  // The window has accepted a close or is being destroyed: it leaves the list
  // and the calls waiting on it fail.
  void forget(int windowId);
  void deliver(int toWindowId, WindowMethodCall call, std::shared_ptr<PendingReply> reply);
  void awaitFirstHandler(Engine& target, int toWindowId, WindowMethodCall call,
                         std::shared_ptr<PendingReply> reply);

  struct Entry {
    QPointer<QWidget> window;
    QPointer<Engine> engine;
    QString launchText;
    bool open = true;  // false from the accepted close until Qt deletes it
  };
  struct PendingCall {
    int toWindowId = 0;
    std::string method;
    std::weak_ptr<PendingReply> reply;
  };
  std::map<int, Entry> windows_;
  std::vector<PendingCall> pending_;
  int nextId_ = 0;
  EngineStarter starter_;
};

}  // namespace vorn::platform
