#include "app/services/player/player_fullscreen_observer.h"

#include <QTimer>

#include "platform/async/completion.h"
#include "platform/media/fullscreen_lock.h"
#include "platform/media/fullscreen_page.h"
#include "platform/media/video_view.h"

namespace vorn {

namespace {

QCoro::Task<void> endOfFrame() {
  platform::Completion<void> done;
  QTimer::singleShot(0, [done]() mutable { done.complete(); });
  co_await done;
}

QCoro::Task<void> closePageAndWindowFullscreen(QPointer<QWidget> window,
                                               QPointer<platform::WindowController> controller) {
  std::exception_ptr failure;
  try {
    platform::FullscreenPage* page = window ? platform::FullscreenPage::openIn(window) : nullptr;
    if (page && page->videoView()) {
      QCoro::Task<void> exiting = page->videoView()->exitFullscreenWhileLocked();
      co_await std::move(exiting);
      QCoro::Task<void> frame = endOfFrame();
      co_await std::move(frame);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (controller) {
    controller->setFullScreen(false);
  } else if (window) {
    window->setWindowState(window->windowState() & ~Qt::WindowFullScreen);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

PlayerFullscreenObserver::PlayerFullscreenObserver(QWidget* window,
                                                   QPointer<platform::WindowController> controller)
    : window_(window), controller_(std::move(controller)) {}

void PlayerFullscreenObserver::didPush(QWidget* route, QWidget*) { routes_.push_back(route); }
void PlayerFullscreenObserver::didPop(QWidget* route, QWidget*) { removeFirst(route); }
void PlayerFullscreenObserver::didRemove(QWidget* route, QWidget*) { removeFirst(route); }

void PlayerFullscreenObserver::didReplace(QWidget* newRoute, QWidget* oldRoute) {
  if (oldRoute == nullptr) return;
  for (auto& route : routes_) {
    if (route == oldRoute) {
      route = newRoute;
      return;
    }
  }
}

QList<QWidget*> PlayerFullscreenObserver::routes() const {
  QList<QWidget*> list;
  for (const auto& route : routes_) list.push_back(route);
  return list;
}

void PlayerFullscreenObserver::removeFirst(QWidget* route) {
  for (qsizetype i = 0; i < routes_.size(); ++i) {
    if (routes_[i] == route) {
      routes_.removeAt(i);
      return;
    }
  }
}

QCoro::Task<void> PlayerFullscreenObserver::exitPlayerFullscreen() {
  const QPointer<QWidget> window = window_;
  const QPointer<platform::WindowController> controller = controller_;
  if (!window) co_return;
  platform::FullscreenLock& lock = platform::FullscreenLock::of(window);
  QCoro::Task<void> running = lock.run([window, controller] {
    return closePageAndWindowFullscreen(window, controller);
  });
  co_await std::move(running);
}

}  // namespace vorn
