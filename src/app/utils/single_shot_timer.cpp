#include "app/utils/single_shot_timer.h"

#include <QTimer>

namespace vorn {

namespace {

class QtSingleShotTimer : public QObject {
 public:
  QtSingleShotTimer(std::chrono::milliseconds wait, std::function<void()> fire) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [fire = std::move(fire)] { fire(); });
    timer_.start(wait);
  }

 private:
  QTimer timer_;
};

}  // namespace

SingleShotTimerSource qtSingleShotTimers() {
  return [](std::chrono::milliseconds wait, std::function<void()> fire) {
    return std::unique_ptr<QObject>(new QtSingleShotTimer(wait, std::move(fire)));
  };
}

}  // namespace vorn
