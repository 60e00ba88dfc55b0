#pragma once

#include "platform/platform_api.h"
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>
#include <functional>

#include "platform/windows/window_method_call.h"

namespace vorn::platform {

class MethodChannel;
class WindowController;

// One application instance per top-level window. The host (or the window
// registry, for later windows) creates an Engine for each window and runs the
// application's entry routine on it; everything the application creates for
// that window is parented to the Engine and dies with it.
class VORN_PLATFORM_API Engine : public QObject {
  Q_OBJECT

 public:
  Engine(int windowId, QString launchText, QWidget* window);
  // Destroys the root widget first, then everything parented to the engine.
  ~Engine() override;

  int windowId() const { return windowId_; }
  const QString& launchText() const { return launchText_; }
  QWidget* window() const { return window_; }
  // The operations on this engine's window; null for an engine without one.
  WindowController* windowController() const { return controller_; }

  // Installs the application's root widget as the window's only content.
  // firstFrame() is emitted once, on the event-loop turn after the first root
  // has been laid out.
  void setRootWidget(QWidget* root);
  QWidget* rootWidget() const { return root_; }
  bool hasProducedFirstFrame() const { return firstFrameDone_; }

  // The handler of the calls other windows make on this one (WindowRegistry::
  // invoke). An empty handler refuses every call, once a handler was installed:
  // calls that reach a window still starting wait for its first handler.
  void setWindowMethodHandler(WindowMethodHandler handler);
  const WindowMethodHandler& windowMethodHandler() const { return windowMethodHandler_; }
  bool hasInstalledWindowMethodHandler() const { return windowMethodHandlerInstalled_; }

  // The host channel of that name opened on this engine, or null.
  MethodChannel* methodChannel(const QString& name) const;

  // Where failures go that nothing of the application caught: an exception
  // that left an event handler of this window (`context` says which event).
  // Each is written to the debug console first, then given to the handler.
  using UncaughtErrorHandler =
      std::function<void(std::exception_ptr error, const QString& context)>;
  void setUncaughtErrorHandler(UncaughtErrorHandler handler) {
    uncaughtErrorHandler_ = std::move(handler);
  }
  void reportUncaughtError(std::exception_ptr error, const QString& context) const;

  // The engine of the window an object belongs to: an ancestor engine, or
  // the engine of the top-level window a widget (or an ancestor) sits in.
  static Engine* of(const QObject* object);

 signals:
  void firstFrame();
  // A non-empty window method handler was installed.
  void windowMethodHandlerInstalled();

 private:
  const int windowId_;
  const QString launchText_;
  QPointer<QWidget> window_;
  QPointer<QWidget> root_;
  WindowController* controller_ = nullptr;
  WindowMethodHandler windowMethodHandler_;
  bool windowMethodHandlerInstalled_ = false;
  UncaughtErrorHandler uncaughtErrorHandler_;
  bool firstFrameDone_ = false;
};

}  // namespace vorn::platform
