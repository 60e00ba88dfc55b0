#pragma once

#include <QTimer>
#include <functional>

namespace vorn {

// What drives the danmaku overlay: its 40 ms passes and, while items move, one call per display
// frame. Tests drive both by hand.
class DanmakuFrameDriver {
 public:
  virtual ~DanmakuFrameDriver() = default;
  // Called once, before anything runs.
  virtual void connect(std::function<void()> pass, std::function<void()> frame) = 0;
  virtual void setPassesRunning(bool running) = 0;
  virtual void setFramesRunning(bool running) = 0;
};

// The display's pace: a 40 ms timer for the passes and a 16 ms precise timer for the frames.
class TimerFrameDriver : public DanmakuFrameDriver {
 public:
  TimerFrameDriver() {
    passes_.setInterval(40);
    frames_.setInterval(16);
    frames_.setTimerType(Qt::PreciseTimer);
  }
  void connect(std::function<void()> pass, std::function<void()> frame) override {
    QObject::connect(&passes_, &QTimer::timeout, std::move(pass));
    QObject::connect(&frames_, &QTimer::timeout, std::move(frame));
  }
  void setPassesRunning(bool running) override { running ? passes_.start() : passes_.stop(); }
  void setFramesRunning(bool running) override {
    if (running && !frames_.isActive()) frames_.start();
    if (!running) frames_.stop();
  }

 private:
  QTimer passes_;
  QTimer frames_;
};

}  // namespace vorn
