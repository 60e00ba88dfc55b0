#pragma once

#include <QApplication>
#include <QString>
#include <exception>
#include <memory>

namespace vorn::platform {

class GuiStallWatch;

// The host's application object. Qt has no hook for exceptions that leave an
// event handler: this one catches them where Qt delivers events and hands
// each to the engine of the window the receiver belongs to
// (Engine::reportUncaughtError), so the window logs it and keeps running.
// With VORN_GUI_STALL_MS set it also reports events that hold the GUI thread
// (GuiStallWatch). It installs Qt's Chinese texts (qt_translations.h).
class HostApplication : public QApplication {
 public:
  HostApplication(int& argc, char** argv);
  ~HostApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Where a failure that left the delivery of an event to `receiver` goes.
  static void reportEventFailure(QObject* receiver, int eventType, std::exception_ptr error);
  // "QEvent::<type> to <class> "<object name>"": what was being done.
  static QString eventContext(QObject* receiver, int eventType);

 private:
  bool deliver(QObject* receiver, QEvent* event);

  std::unique_ptr<GuiStallWatch> stallWatch_;
  int guiDeliveryDepth_ = 0;
};

}  // namespace vorn::platform
