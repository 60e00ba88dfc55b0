#include "platform/windows/first_exposure.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace vorn::platform {

namespace {

// Lives as a child of the window until the action has run.
class ExposureWatch : public QObject {
 public:
  ExposureWatch(QWidget* window, std::function<void()> action)
      : QObject(window), window_(window), action_(std::move(action)) {
    window->installEventFilter(this);
    watchNativeWindow();
    if (window->windowHandle() && window->windowHandle()->isExposed()) fire();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show) watchNativeWindow();
    if (event->type() == QEvent::Expose && window_ && watched == window_->windowHandle() &&
        window_->windowHandle()->isExposed()) {
      fire();
    }
    return false;
  }

 private:
  void watchNativeWindow() {
    if (window_ && window_->windowHandle()) window_->windowHandle()->installEventFilter(this);
  }

  void fire() {
    if (fired_) return;
    fired_ = true;
    window_->removeEventFilter(this);
    if (window_->windowHandle()) window_->windowHandle()->removeEventFilter(this);
    // The frame is painted in the turn that handles the exposure.
    QTimer::singleShot(0, this, [this] {
      const auto action = std::move(action_);
      deleteLater();
      if (action) action();
    });
  }

  QPointer<QWidget> window_;
  std::function<void()> action_;
  bool fired_ = false;
};

}  // namespace

void afterFirstExposure(QWidget* window, std::function<void()> action) {
  if (window) new ExposureWatch(window->window(), std::move(action));
}

}  // namespace vorn::platform
