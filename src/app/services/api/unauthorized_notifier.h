#pragma once

#include <qcoro/qcorotask.h>

#include <QtGlobal>
#include <functional>
#include <memory>

namespace vorn {

// The window's action after a 401 reply cleared the stored credentials (the
// main window asks the user to sign in again). Runs one at a time: a
// notification while the action runs is dropped, not queued. One per window.
class UnauthorizedNotifier {
 public:
  using Action = std::function<QCoro::Task<void>()>;

  UnauthorizedNotifier();

  // Puts `action` in the slot and gives a handle for clearIfHolds().
  quint64 set(Action action);
  // Empties the slot only while it still holds the action of `handle`, so a
  // screen that goes away never removes an action set after its own.
  bool clearIfHolds(quint64 handle);
  void clear();
  bool holdsAction() const;
  bool isRunning() const;

  // Runs the action (when the slot holds one) and waits for it, unless one is
  // running already: then it returns at once. The action's failure is raised
  // to the caller after the slot is free again.
  QCoro::Task<void> notify();

 private:
  struct State {
    Action action;
    quint64 handle = 0;
    quint64 lastHandle = 0;
    bool running = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace vorn
