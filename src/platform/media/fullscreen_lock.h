#pragma once

#include "platform/platform_api.h"
#include <qcoro/qcorotask.h>

#include <QObject>
#include <functional>

class QWidget;

namespace vorn::platform {

// Mutual exclusion over the asynchronous sections that enter or leave the
// video's full screen in one top-level window.
class VORN_PLATFORM_API FullscreenLock : public QObject {
  Q_OBJECT

 public:
  // The lock of `widget`'s top-level window; it lives as long as the window.
  static FullscreenLock& of(QWidget* widget);

  // Runs `section` once no other section of this lock runs, and passes its
  // failure on. (GCC 12 destroys the captures of a coroutine lambda twice:
  // pass a plain lambda that calls a coroutine function.)
  QCoro::Task<void> run(std::function<QCoro::Task<void>()> section);
  // The same in two steps: lock() completes once the lock is taken; the
  // taker must call unlock() exactly once afterwards.
  QCoro::Task<void> lock();
  void unlock();
  bool isHeld() const { return held_; }

 signals:
  void released();

 private:
  explicit FullscreenLock(QObject* parent);
  bool held_ = false;
};

}  // namespace vorn::platform
