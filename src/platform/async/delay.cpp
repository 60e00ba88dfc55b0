#include "platform/async/delay.h"

#include <QTimer>

#include "platform/async/completion.h"

namespace vorn::platform {

QCoro::Task<void> delay(std::chrono::milliseconds duration) {
  Completion<void> elapsed;
  // A single-shot timer without a context object deletes itself after firing,
  // so nothing here is destroyed while its signal is being emitted.
  QTimer::singleShot(duration, Qt::PreciseTimer, [elapsed]() mutable { elapsed.complete(); });
  co_await elapsed;
}

}  // namespace vorn::platform
