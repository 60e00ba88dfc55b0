#include "platform/windows/window_registry.h"

namespace vorn::platform {

WindowRegistry& WindowRegistry::instance() {
  static WindowRegistry registry;
  return registry;
}

int WindowRegistry::createWindow(const QString& launchText, const QString& title,
                                 const QRect& geometry) {
  const int id = nextId_++;
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  if (!title.isEmpty()) window->setWindowTitle(title);
  if (geometry.isValid()) window->setGeometry(geometry);

  auto* engine = new Engine(id, launchText, window);
  engine->setParent(window);
  windows_[id] = Entry{window, engine, launchText};
  connect(window, &QObject::destroyed, this, [this, id] {
    windows_.erase(id);
    emit windowDestroyed(id);
  });
  emit windowCreated(id);
  if (starter_) starter_(engine);
  return id;
}

std::vector<WindowInfo> WindowRegistry::windows() const {
  std::vector<WindowInfo> list;
  for (const auto& [id, entry] : windows_) {
    if (entry.window) list.push_back({id, entry.launchText});
  }
  return list;
}

Engine* WindowRegistry::engine(int windowId) const {
  auto it = windows_.find(windowId);
  return it == windows_.end() ? nullptr : it->second.engine.data();
}

QWidget* WindowRegistry::window(int windowId) const {
  auto it = windows_.find(windowId);
  return it == windows_.end() ? nullptr : it->second.window.data();
}

void WindowRegistry::closeAll() {
  auto copy = windows_;
  for (auto& [id, entry] : copy) delete entry.window.data();
  windows_.clear();
}

}  // namespace vorn::platform
