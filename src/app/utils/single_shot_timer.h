#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

namespace vorn {

// Starts a timer that calls `fire` once after `wait`, unless the returned
// handle is destroyed first. Pages take one so that tests can step time.
using SingleShotTimerSource =
    std::function<std::unique_ptr<QObject>(std::chrono::milliseconds wait, std::function<void()> fire)>;

// Qt's timers on the calling thread's event loop.
SingleShotTimerSource qtSingleShotTimers();

}  // namespace vorn
