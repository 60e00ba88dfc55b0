#include "platform/engine/host_application.h"

#include <QDebug>
#include <QEvent>
#include <QMetaEnum>
#include <QThread>

#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/gui_stall_watch.h"
#include "platform/media/media_engine.h"
#include "platform/system/qt_translations.h"

namespace vorn::platform {

HostApplication::HostApplication(int& argc, char** argv)
    : QApplication(argc, argv), stallWatch_(GuiStallWatch::fromEnvironment()) {
  // The application object has just taken the user's locale.
  useMediaEngineNumberLocale();
  // Qt's own texts in the program's language, from the first window on.
  const QString folder = qtTranslationsFolder();
  const QStringList missing = installQtTranslations(*this, folder);
  if (!missing.isEmpty()) {
    qWarning().noquote() << "Qt's Chinese texts not found in" << folder << ":"
                         << missing.join(QStringLiteral(", "));
  }
}

HostApplication::~HostApplication() = default;

bool HostApplication::notify(QObject* receiver, QEvent* event) {
  if (!stallWatch_ || QThread::currentThread() != thread()) return deliver(receiver, event);
  const bool outermost = guiDeliveryDepth_++ == 0;
  // Named before delivery: the event may delete its receiver.
  const QString what = outermost ? eventContext(receiver, event ? event->type() : QEvent::None)
                                 : QString();
  if (outermost) stallWatch_->eventStarted();
  const bool handled = deliver(receiver, event);
  if (outermost) stallWatch_->eventEnded([&what] { return what; });
  --guiDeliveryDepth_;
  return handled;
}

bool HostApplication::deliver(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportEventFailure(receiver, event ? event->type() : QEvent::None, std::current_exception());
    return false;
  }
}

void HostApplication::reportEventFailure(QObject* receiver, int eventType,
                                         std::exception_ptr error) {
  const QString context = eventContext(receiver, eventType);
  if (Engine* engine = Engine::of(receiver)) {
    engine->reportUncaughtError(error, context);
    return;
  }
  qWarning().noquote() << "uncaught error outside any window:" << context << ":"
                       << errorText(error);
}

QString HostApplication::eventContext(QObject* receiver, int eventType) {
  const QMetaEnum types = QMetaEnum::fromType<QEvent::Type>();
  const char* typeName = types.valueToKey(eventType);
  QString context = QStringLiteral("QEvent::") +
                    (typeName ? QString::fromLatin1(typeName) : QString::number(eventType));
  if (!receiver) return context;
  context += QStringLiteral(" to ") + QString::fromLatin1(receiver->metaObject()->className());
  if (!receiver->objectName().isEmpty()) context += " \"" + receiver->objectName() + '"';
  return context;
}

}  // namespace vorn::platform
