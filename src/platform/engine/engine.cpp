#include "platform/engine/engine.h"

#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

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
