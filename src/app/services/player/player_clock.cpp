#include "app/services/player/player_clock.h"

#include <QDateTime>
#include <QTimer>

#include "platform/async/delay.h"

namespace vorn {
namespace {

// The QTimer goes with deleteLater: a timer is often dropped by its own
// callback, and a QTimer must not be deleted inside its own signal.
class QtPlayerTimer final : public PlayerTimer {
 public:
  QtPlayerTimer(std::chrono::milliseconds delay, std::function<void()> onFire)
      : timer_(new QTimer) {
    timer_->setSingleShot(true);
    QObject::connect(timer_, &QTimer::timeout, timer_, [onFire = std::move(onFire)] { onFire(); });
    timer_->start(delay);
  }
  ~QtPlayerTimer() override {
    timer_->stop();
    timer_->deleteLater();
  }

 private:
  QTimer* timer_;
};

}  // namespace

std::chrono::milliseconds SystemPlayerClock::now() const {
  return std::chrono::milliseconds(QDateTime::currentMSecsSinceEpoch());
}

std::unique_ptr<PlayerTimer> SystemPlayerClock::startTimer(std::chrono::milliseconds delay,
                                                           std::function<void()> onFire) {
  return std::make_unique<QtPlayerTimer>(delay, std::move(onFire));
}

QCoro::Task<void> SystemPlayerClock::delay(std::chrono::milliseconds delay) {
  return platform::delay(delay);
}

}  // namespace vorn
