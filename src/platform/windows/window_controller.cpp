#include "platform/windows/window_controller.h"

#include <QCloseEvent>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace vorn::platform {

WindowController::WindowController(QWidget* window, QObject* parent)
    : QObject(parent), window_(window) {
  if (window_) window_->installEventFilter(this);
}

WindowController::~WindowController() {
  if (window_) window_->removeEventFilter(this);
}

bool WindowController::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  if (event->type() == QEvent::WindowStateChange) emit stateChanged();
  if (event->type() == QEvent::Close && preventClose_ && !closingForGood_) {
    event->ignore();
    emit closeRequested();
    return true;
  }
  return false;
}

void WindowController::setFrame(std::shared_ptr<WindowFrame> frame) {
  frame_ = std::move(frame);
  if (!frame_) return;
  frame_->setStateObserver([self = QPointer<WindowController>(this)] {
    if (self) emit self->stateChanged();
  });
  frame_->setTitleBarHidden(titleBarHidden_);
  if (minimumSize_.isValid()) frame_->setMinimumSize(minimumSize_);
  if (requestedSize_.isValid()) frame_->setSize(requestedSize_);
  if (centred_) frame_->center();
}

void WindowController::show() {
  if (window_) window_->show();
}

void WindowController::hide() {
  if (window_) window_->hide();
}

void WindowController::focus() {
  if (!window_) return;
  if (frame_ && frame_->isMinimized()) frame_->restore();
  if (window_->isMinimized())
    window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
}

void WindowController::minimize() {
  if (frame_) return frame_->minimize();
  if (window_) window_->showMinimized();
}

void WindowController::maximize() {
  if (frame_) return frame_->maximize();
  if (window_) window_->showMaximized();
}

void WindowController::restore() {
  if (frame_) return frame_->restore();
  if (window_) window_->showNormal();
}

void WindowController::setFullScreen(bool fullScreen) {
  if (frame_) return frame_->setFullScreen(fullScreen);
  if (!window_ || fullScreen == window_->isFullScreen()) return;
  if (fullScreen) {
    window_->showFullScreen();
  } else {
    window_->setWindowState(window_->windowState() & ~Qt::WindowFullScreen);
    window_->show();
  }
}

bool WindowController::isVisible() const { return window_ && window_->isVisible(); }

bool WindowController::isMinimized() const {
  if (frame_) return frame_->isMinimized();
  return window_ && window_->isMinimized();
}

bool WindowController::isMaximized() const {
  if (frame_) return frame_->isMaximized();
  return window_ && window_->isMaximized();
}

bool WindowController::isFullScreen() const {
  if (frame_) return frame_->isFullScreen();
  return window_ && window_->isFullScreen();
}

QString WindowController::title() const { return window_ ? window_->windowTitle() : QString(); }

void WindowController::setTitle(const QString& title) {
  if (window_) window_->setWindowTitle(title);
}

void WindowController::setTitleBarHidden(bool hidden) {
  titleBarHidden_ = hidden;
  if (frame_) return frame_->setTitleBarHidden(hidden);
  if (!window_) return;
  Qt::WindowFlags flags = window_->windowFlags();
  flags.setFlag(Qt::FramelessWindowHint, hidden);
  setWindowFlagsKeepingVisibility(flags);
}

void WindowController::setMinimumSize(const QSize& size) {
  minimumSize_ = size;
  if (frame_) return frame_->setMinimumSize(size);
  if (window_) window_->setMinimumSize(size);
}

void WindowController::setSize(const QSize& size) {
  requestedSize_ = size;
  if (frame_) return frame_->setSize(size);
  if (window_) window_->resize(size);
}

void WindowController::center() {
  centred_ = true;
  if (frame_) return frame_->center();
  if (!window_) return;
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = window_->frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  window_->move(frame.topLeft());
}

QRect WindowController::bounds() const {
  if (frame_) return frame_->bounds();
  return window_ ? window_->geometry() : QRect();
}

void WindowController::setBounds(const QRect& bounds) {
  if (frame_) return frame_->setBounds(bounds);
  if (window_) window_->setGeometry(bounds);
}

void WindowController::startDrag() {
  if (frame_) return frame_->startDrag();
  if (!window_) return;
  if (QWindow* handle = window_->windowHandle()) handle->startSystemMove();
}

void WindowController::setSkipTaskbar(bool skip) {
  if (frame_) return frame_->setSkipTaskbar(skip);
  if (!window_) return;
  // A tool window has no task-bar entry on the desktops we run on.
  const Qt::WindowFlags hints = window_->windowFlags() & ~Qt::WindowType_Mask;
  setWindowFlagsKeepingVisibility(hints | (skip ? Qt::Tool : Qt::Window));
}

bool WindowController::isSkippingTaskbar() const {
  if (frame_) return frame_->isSkippingTaskbar();
  return window_ && window_->windowType() == Qt::Tool;
}

void WindowController::close() {
  if (window_) window_->close();
}

void WindowController::destroy() {
  if (!window_) return;
  closingForGood_ = true;
  window_->close();
  // A close that the window itself refused still ends the window.
  if (window_) window_->deleteLater();
}

void WindowController::setWindowFlagsKeepingVisibility(Qt::WindowFlags flags) {
  if (!window_ || window_->windowFlags() == flags) return;
  // Changing the flags re-creates the native window, which hides it.
  const bool visible = window_->isVisible();
  const QRect geometry = window_->geometry();
  window_->setWindowFlags(flags);
  window_->setGeometry(geometry);
  if (visible) window_->show();
}

}  // namespace vorn::platform
