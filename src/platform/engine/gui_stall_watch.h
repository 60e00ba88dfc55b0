#pragma once

#include <QElapsedTimer>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vorn::platform {

// A measuring aid for benches and tools: reports every event whose delivery
// held the GUI thread (both windows share it) longer than a threshold, with
// what the event was and where the thread was meanwhile. A watcher thread
// takes the GUI thread's stack through a signal once the event has run for
// the threshold, and again every 100 ms while it lasts. Off unless
// VORN_GUI_STALL_MS gives the threshold; each stall is written to standard
// error as "gui stall: <ms> ms ..." with its stacks on the lines below.
class GuiStallWatch {
 public:
  // The watch VORN_GUI_STALL_MS asks for on the calling (GUI) thread, or null.
  static std::unique_ptr<GuiStallWatch> fromEnvironment();

  explicit GuiStallWatch(int thresholdMs);
  ~GuiStallWatch();
  GuiStallWatch(const GuiStallWatch&) = delete;
  GuiStallWatch& operator=(const GuiStallWatch&) = delete;

  // Around the outermost delivery of one event on the GUI thread;
  // `describe` names the event, called only for a stall.
  void eventStarted();
  void eventEnded(const std::function<QString()>& describe);

 private:
  void watch();
  void report(qint64 heldNs, qint64 waitedNs, const QString& what);

  const qint64 thresholdNs_;
  QElapsedTimer clock_;
  std::atomic<qint64> startedNs_{0};  // 0: no event being delivered
  qint64 startedWaitNs_ = 0;
  int eventSequence_ = 0;
  std::mutex stopMutex_;
  std::condition_variable stopped_;
  bool stopping_ = false;
  std::thread watcher_;
};

}  // namespace vorn::platform
