#pragma once

#include "platform/platform_api.h"
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <memory>

#include "platform/windows/window_frame.h"

namespace vorn::platform {

// The window operations an application instance uses on its own top-level
// window. Sizes and positions are logical pixels; bounds are the window's
// client rectangle (for a window without a system title bar, the whole
// window). Every operation does nothing once the window is gone.
class VORN_PLATFORM_API WindowController : public QObject {
  Q_OBJECT

 public:
  explicit WindowController(QWidget* window, QObject* parent = nullptr);
  ~WindowController() override;

  QWidget* window() const { return window_; }

  // From now on the operations that concern the window's frame act on
  // `frame` (a host's native window that shows the widget as its content).
  // What the application asked of the frame before (title bar, minimum size,
  // size and centring) is applied to it at once.
  void setFrame(std::shared_ptr<WindowFrame> frame);

  void show();
  void hide();
  // Restores a minimised window, raises it and gives it the keyboard focus.
  void focus();
  void minimize();
  void maximize();
  // Back from maximised or minimised to the normal state.
  void restore();
  void setFullScreen(bool fullScreen);

  bool isVisible() const;
  bool isMinimized() const;
  bool isMaximized() const;
  bool isFullScreen() const;

  QString title() const;
  void setTitle(const QString& title);
  void setTitleBarHidden(bool hidden);

  void setMinimumSize(const QSize& size);
  void setSize(const QSize& size);
  // Moves the window to the middle of the work area of the display under the
  // mouse pointer, or of the primary display.
  void center();
  QRect bounds() const;
  void setBounds(const QRect& bounds);

  // Lets the window manager move the window with the mouse (a press on a
  // custom title bar).
  void startDrag();

  // Takes the window out of the task bar (a tool window) or puts it back. A
  // shown window stays shown.
  void setSkipTaskbar(bool skip);
  bool isSkippingTaskbar() const;

  // While set, a close request (the title bar's close button, the system
  // menu, close()) does not close the window; closeRequested() is emitted
  // instead and the application decides.
  void setPreventClose(bool prevent) { preventClose_ = prevent; }
  bool isPreventClose() const { return preventClose_; }

  // Asks the window to close, as the user would.
  void close();
  // Closes the window for good, whatever setPreventClose says. The window,
  // its engine and everything the engine owns are destroyed.
  void destroy();

 signals:
  void closeRequested();
  // Minimised, maximised, full screen or normal again.
  void stateChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setWindowFlagsKeepingVisibility(Qt::WindowFlags flags);

  QPointer<QWidget> window_;
  std::shared_ptr<WindowFrame> frame_;
  // The requests that a frame set later takes over.
  bool titleBarHidden_ = false;
  QSize minimumSize_;
  QSize requestedSize_;
  bool centred_ = false;
  bool preventClose_ = false;
  bool closingForGood_ = false;
};

}  // namespace vorn::platform
