#include "platform/engine/engine.h"

#include <QDebug>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/core/errors.h"
#include "platform/engine/method_channel.h"
#include "platform/windows/window_controller.h"

namespace vorn::platform {

Engine::Engine(int windowId, QString launchText, QWidget* window)
    : windowId_(windowId), launchText_(std::move(launchText)), window_(window) {
  if (window_) controller_ = new WindowController(window_, this);
}

Engine::~Engine() {
  // The screens use the application's services, which are children of the
  // engine: the screens go first.
  delete root_.data();
}

MethodChannel* Engine::methodChannel(const QString& name) const {
  return findChild<MethodChannel*>(name, Qt::FindDirectChildrenOnly);
}

void Engine::reportUncaughtError(std::exception_ptr error, const QString& context) const {
  // The toolkit's own report on the debug console comes first, then the
  // window's handler (its log line).
  qWarning().noquote() << "uncaught error in window" << windowId_ << context << ":"
                       << errorText(error);
  if (!uncaughtErrorHandler_) return;
  try {
    uncaughtErrorHandler_(error, context);
  } catch (...) {
    qWarning().noquote() << "uncaught error handler of window" << windowId_ << "failed:"
                         << errorText(std::current_exception());
  }
}

Engine* Engine::of(const QObject* object) {
  for (const QObject* current = object; current; current = current->parent()) {
    if (auto* engine = qobject_cast<Engine*>(const_cast<QObject*>(current))) return engine;
    const auto* widget = qobject_cast<const QWidget*>(current);
    if (widget && widget->isWindow()) {
      if (auto* engine = widget->findChild<Engine*>(QString(), Qt::FindDirectChildrenOnly)) {
        return engine;
      }
    }
  }
  return nullptr;
}

void Engine::setWindowMethodHandler(WindowMethodHandler handler) {
  windowMethodHandler_ = std::move(handler);
  if (!windowMethodHandler_) return;
  windowMethodHandlerInstalled_ = true;
  emit windowMethodHandlerInstalled();
}

void Engine::setRootWidget(QWidget* root) {
  if (!window_ || root == root_) return;
  auto* layout = window_->layout();
  if (!layout) {
    layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
  }
  if (root_) {
    layout->removeWidget(root_);
    root_->deleteLater();
  }
  root_ = root;
  layout->addWidget(root);
  layout->activate();
  if (firstFrameDone_) return;
  QTimer::singleShot(0, this, [this] {
    if (firstFrameDone_) return;
    firstFrameDone_ = true;
    emit firstFrame();
  });
}

}  // namespace vorn::platform
