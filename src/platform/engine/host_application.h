#pragma once

#include <QApplication>
#include <QString>
#include <exception>

namespace vorn::platform {

// The host's application object. Qt has no hook for exceptions that leave an
// event handler: this one catches them where Qt delivers events and hands
// each to the engine of the window the receiver belongs to
// (Engine::reportUncaughtError), so the window logs it and keeps running.
class HostApplication : public QApplication {
 public:
  HostApplication(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

  // Where a failure that left the delivery of an event to `receiver` goes.
  static void reportEventFailure(QObject* receiver, int eventType, std::exception_ptr error);
  // "QEvent::<type> to <class> "<object name>"": what was being done.
  static QString eventContext(QObject* receiver, int eventType);
};

}  // namespace vorn::platform
