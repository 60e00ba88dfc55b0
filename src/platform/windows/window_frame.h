#pragma once

#include <QRect>
#include <QSize>
#include <functional>

namespace vorn::platform {

// The native frame that a window's widget is shown in, when that frame is not
// the widget's own: a host program that embeds the widget as the content of
// its own window. What the user sees as the window (its place and size, its
// state, its title bar, its task-bar entry) is then that frame, and the
// window's operations act on it. Sizes and positions are logical pixels;
// bounds are the frame's client rectangle.
class WindowFrame {
 public:
  virtual ~WindowFrame() = default;

  virtual void minimize() = 0;
  virtual void maximize() = 0;
  virtual void restore() = 0;
  virtual void setFullScreen(bool fullScreen) = 0;
  virtual bool isMinimized() const = 0;
  virtual bool isMaximized() const = 0;
  virtual bool isFullScreen() const = 0;

  virtual void setTitleBarHidden(bool hidden) = 0;
  virtual void setMinimumSize(const QSize& size) = 0;
  virtual void setSize(const QSize& size) = 0;
  virtual void center() = 0;
  virtual QRect bounds() const = 0;
  virtual void setBounds(const QRect& bounds) = 0;
  virtual void startDrag() = 0;
  virtual void setSkipTaskbar(bool skip) = 0;
  virtual bool isSkippingTaskbar() const = 0;

  // Called whenever the frame becomes minimised, maximised, full screen or
  // normal, whoever changed it (the user at the frame too).
  void setStateObserver(std::function<void()> observer) { stateObserver_ = std::move(observer); }

 protected:
  void notifyStateChanged() const {
    if (stateObserver_) stateObserver_();
  }

 private:
  std::function<void()> stateObserver_;
};

}  // namespace vorn::platform
