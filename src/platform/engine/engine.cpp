#include "platform/engine/engine.h"

#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace vorn::platform {

Engine::Engine(int windowId, QString launchText, QWidget* window)
    : windowId_(windowId), launchText_(std::move(launchText)), window_(window) {}

Engine::~Engine() = default;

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
