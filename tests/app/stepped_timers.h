// Single-shot timers that fire only when the test moves their clock.
#pragma once

#include <QObject>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "app/utils/single_shot_timer.h"

namespace vorn::testing {

class SteppedTimers {
 public:
  SingleShotTimerSource source() {
    return [this](std::chrono::milliseconds wait, std::function<void()> fire) {
      auto handle = std::make_unique<Handle>();
      entries_.push_back({now_ + wait.count(), wait.count(), std::move(fire), handle->cancelled});
      return std::unique_ptr<QObject>(std::move(handle));
    };
  }

  // Moves the clock, firing what falls due on the way, in order.
  void advance(qint64 ms) {
    const qint64 end = now_ + ms;
    for (;;) {
      Entry* next = nullptr;
      for (Entry& entry : entries_) {
        if (*entry.cancelled || entry.due > end) continue;
        if (!next || entry.due < next->due) next = &entry;
      }
      if (!next) break;
      now_ = std::max(now_, next->due);
      *next->cancelled = true;
      const std::function<void()> fire = next->fire;
      fire();
    }
    now_ = end;
  }

  qint64 now() const { return now_; }
  int pending() const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [](const Entry& entry) { return !*entry.cancelled; }));
  }
  // Timers started so far, and the wait each asked for.
  std::vector<qint64> waits() const {
    std::vector<qint64> result;
    for (const Entry& entry : entries_) result.push_back(entry.wait);
    return result;
  }

 private:
  struct Handle : QObject {
    ~Handle() override { *cancelled = true; }
    std::shared_ptr<bool> cancelled = std::make_shared<bool>(false);
  };
  struct Entry {
    qint64 due;
    qint64 wait;
    std::function<void()> fire;
    std::shared_ptr<bool> cancelled;
  };
  qint64 now_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace vorn::testing
