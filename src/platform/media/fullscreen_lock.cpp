#include "platform/media/fullscreen_lock.h"

#include <qcoro/qcorosignal.h>

#include <QPointer>
#include <QWidget>

#include "platform/core/errors.h"

namespace vorn::platform {

FullscreenLock::FullscreenLock(QObject* parent) : QObject(parent) {}

FullscreenLock& FullscreenLock::of(QWidget* widget) {
  QWidget* window = widget->window();
  auto* lock = window->findChild<FullscreenLock*>(QString(), Qt::FindDirectChildrenOnly);
  if (!lock) lock = new FullscreenLock(window);
  return *lock;
}

QCoro::Task<void> FullscreenLock::lock() {
  QPointer<FullscreenLock> self(this);
  while (held_) {
    co_await qCoro(this, &FullscreenLock::released);
    if (!self) throw StateError("window closed");
  }
  held_ = true;
}

void FullscreenLock::unlock() {
  held_ = false;
  emit released();
}

QCoro::Task<void> FullscreenLock::run(std::function<QCoro::Task<void>()> section) {
  QPointer<FullscreenLock> self(this);
  co_await lock();
  std::exception_ptr failure;
  try {
    co_await section();
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) unlock();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vorn::platform
