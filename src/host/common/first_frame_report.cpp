#include "host/common/first_frame_report.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace vorn::host {

namespace {

void printReport() {
  std::printf("first-frame webengine=%d mpv=%d\n", isLibraryMapped("libQt6WebEngineCore") ? 1 : 0,
              isLibraryMapped("libmpv") ? 1 : 0);
  std::fflush(stdout);
}

// Waits for the window's first exposure, then runs the action after that
// frame's paint.
class ExposureWatch : public QObject {
 public:
  ExposureWatch(QWidget* window, std::function<void()> action)
      : QObject(window), window_(window), action_(std::move(action)) {
    window->installEventFilter(this);
    if (window->windowHandle()) window->windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Show && window_->windowHandle()) {
      window_->windowHandle()->installEventFilter(this);
    }
    if (event->type() == QEvent::Expose && window_ && window_->windowHandle() &&
        watched == window_->windowHandle() && window_->windowHandle()->isExposed()) {
      QTimer::singleShot(0, this, [this] {
        if (action_) action_();
        deleteLater();
      });
      window_->removeEventFilter(this);
      watched->removeEventFilter(this);
    }
    return false;
  }

 private:
  QPointer<QWidget> window_;
  std::function<void()> action_;
};

}  // namespace

bool isLibraryMapped(const char* name) {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  return maps.readAll().contains(name);
}

void afterFirstExposure(QWidget* window, std::function<void()> action) {
  if (window) new ExposureWatch(window, std::move(action));
}

void reportFirstFrameWhenExposed(QWidget* window) {
  if (qEnvironmentVariableIsEmpty("VORN_FIRST_FRAME_REPORT")) return;
  afterFirstExposure(window, &printReport);
}

}  // namespace vorn::host
