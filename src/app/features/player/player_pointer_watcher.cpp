#include "app/features/player/player_pointer_watcher.h"

#include <QApplication>
#include <QEvent>

namespace vorn {

PlayerPointerWatcher::PlayerPointerWatcher(QWidget* area, Handlers handlers, QObject* parent)
    : QObject(parent), area_(area), handlers_(std::move(handlers)) {
  area->setMouseTracking(true);
  qApp->installEventFilter(this);
}

bool PlayerPointerWatcher::inArea(QObject* watched) const {
  if (!area_ || !watched->isWidgetType()) return false;
  auto* widget = static_cast<QWidget*>(watched);
  return widget == area_ || area_->isAncestorOf(widget);
}

bool PlayerPointerWatcher::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      if (inArea(watched)) handlers_.pressed();
      break;
    case QEvent::MouseButtonRelease:
      if (inArea(watched)) handlers_.released();
      break;
    case QEvent::MouseMove:
    case QEvent::Enter:
      if (inArea(watched)) handlers_.moved();
      break;
    case QEvent::Leave:
      if (watched == area_) handlers_.left();
      break;
    default:
      break;
  }
  return false;
}

}  // namespace vorn
