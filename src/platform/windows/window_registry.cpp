#include "platform/windows/window_registry.h"

#include <QCloseEvent>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "platform/core/errors.h"
#include "platform/engine/pending_reply.h"
#include "platform/engine/standard_codec.h"
#include "platform/system/free_memory.h"

namespace vorn::platform {

namespace {
constexpr std::chrono::seconds kLateTrimDelay{5};
}  // namespace

namespace {

// A top-level window that tells the registry when it has accepted a close, so
// that it leaves the list at once rather than when it is deleted later.
class RegisteredWindow : public QWidget {
 public:
  explicit RegisteredWindow(std::function<void()> onCloseAccepted)
      : QWidget(nullptr, Qt::Window), onCloseAccepted_(std::move(onCloseAccepted)) {
    setAttribute(Qt::WA_DeleteOnClose);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted()) onCloseAccepted_();
  }

 private:
  std::function<void()> onCloseAccepted_;
};

std::string windowText(int windowId) { return "window " + std::to_string(windowId); }

std::string inQuotes(const std::string& method) { return "\"" + method + "\""; }

}  // namespace

WindowRegistry& WindowRegistry::instance() {
  static WindowRegistry registry;
  return registry;
}

int WindowRegistry::createWindow(const QString& launchText, const QString& title,
                                 const QRect& geometry) {
  const int id = nextId_++;
  auto* window = new RegisteredWindow([this, id] { forget(id); });
  if (!title.isEmpty()) window->setWindowTitle(title);
  if (geometry.isValid()) {
    window->resize(geometry.size());
    window->move(geometry.topLeft());
  }

  auto* engine = new Engine(id, launchText, window);
  engine->setParent(window);
  windows_[id] = Entry{window, engine, launchText};
  connect(window, &QObject::destroyed, this, [this, id] {
    forget(id);
    windows_.erase(id);
  });
  emit windowCreated(id);
  if (starter_) starter_(engine);
  return id;
}

std::vector<WindowInfo> WindowRegistry::windows() const {
  std::vector<WindowInfo> list;
  for (const auto& [id, entry] : windows_) {
    if (entry.open && entry.window && entry.engine) list.push_back({id, entry.launchText});
  }
  return list;
}

Engine* WindowRegistry::engine(int windowId) const {
  auto it = windows_.find(windowId);
  return it == windows_.end() || !it->second.open ? nullptr : it->second.engine.data();
}

QWidget* WindowRegistry::window(int windowId) const {
  auto it = windows_.find(windowId);
  return it == windows_.end() || !it->second.open ? nullptr : it->second.window.data();
}

void WindowRegistry::forget(int windowId) {
  auto it = windows_.find(windowId);
  if (it == windows_.end() || !it->second.open) return;
  it->second.open = false;
  std::erase_if(pending_, [windowId](const PendingCall& call) {
    if (call.toWindowId != windowId) return false;
    if (const auto reply = call.reply.lock()) {
      reply->failWith(
          StateError(windowText(windowId) + " closed before answering " + inQuotes(call.method)));
    }
    return true;
  });
  emit windowDestroyed(windowId);
  // Once the window's objects, deleted on this turn, are gone; and once more
  // after what they handed on to be freed later (deferred deletes, the engine
  // ending on its own threads) is gone too.
  QTimer::singleShot(0, [] { returnFreeMemoryToSystemSoon(); });
  QTimer::singleShot(kLateTrimDelay, [] { returnFreeMemoryToSystemSoon(); });
}

QCoro::Task<vorn::Json> WindowRegistry::invoke(int fromWindowId, int toWindowId,
                                                           std::string method,
                                                           vorn::Json arguments,
                                                           std::chrono::milliseconds timeout) {
  requireStandardCodecValue(arguments, "the arguments of " + inQuotes(method));
  if (timeout.count() <= 0) throw InvalidArgumentError("the time limit must be positive");
  if (!engine(toWindowId)) throw StateError(windowText(toWindowId) + " is not open");

  auto reply = PendingReply::create();
  std::erase_if(pending_, [](const PendingCall& call) {
    const auto pending = call.reply.lock();
    return !pending || pending->isDone();
  });
  pending_.push_back({toWindowId, method, reply});

  QTimer timeLimit;
  timeLimit.setSingleShot(true);
  connect(&timeLimit, &QTimer::timeout, [reply, toWindowId, method, timeout] {
    reply->failWith(TimeoutError(windowText(toWindowId) + " did not answer " + inQuotes(method) +
                                 " within " + std::to_string(timeout.count()) + " ms"));
  });
  timeLimit.start(timeout);

  deliver(toWindowId, WindowMethodCall{fromWindowId, std::move(method), std::move(arguments)},
          reply);
  co_return co_await reply->wait();
}

void WindowRegistry::deliver(int toWindowId, WindowMethodCall call,
                             std::shared_ptr<PendingReply> reply) {
  Engine* target = engine(toWindowId);
  if (!target) return;  // forget() has failed the call
  // Posted with the target engine as context: when the engine is destroyed
  // first, the delivery is dropped and forget() fails the call.
  QMetaObject::invokeMethod(
      target,
      [this, target, toWindowId, reply = std::move(reply), call = std::move(call)]() mutable {
        if (reply->isDone()) return;  // timed out or the window closed meanwhile
        const WindowMethodHandler handler = target->windowMethodHandler();
        if (handler) {
          serveCall(handler, std::move(call), std::move(reply));
        } else if (!target->hasInstalledWindowMethodHandler()) {
          awaitFirstHandler(*target, toWindowId, std::move(call), std::move(reply));
        } else {
          reply->failWith(NotImplementedError(windowText(toWindowId) + " has no handler for " +
                                              inQuotes(call.method)));
        }
      },
      Qt::QueuedConnection);
}

// A window created a moment ago may still be starting its application (a
// player window waits for the main window's preferences first): the call waits
// for the first handler, within its own time limit, instead of failing a
// caller that could not know the window was not ready.
void WindowRegistry::awaitFirstHandler(Engine& target, int toWindowId, WindowMethodCall call,
                                       std::shared_ptr<PendingReply> reply) {
  connect(
      &target, &Engine::windowMethodHandlerInstalled, this,
      [this, toWindowId, reply = std::move(reply), call = std::move(call)]() mutable {
        if (!reply->isDone()) deliver(toWindowId, std::move(call), std::move(reply));
      },
      Qt::SingleShotConnection);
}

QCoro::Task<std::vector<WindowCallOutcome>> WindowRegistry::broadcast(
    int fromWindowId, std::string method, vorn::Json arguments,
    std::chrono::milliseconds timeout) {
  requireStandardCodecValue(arguments, "the arguments of " + inQuotes(method));
  if (timeout.count() <= 0) throw InvalidArgumentError("the time limit must be positive");

  std::vector<std::pair<int, QCoro::Task<vorn::Json>>> calls;
  for (const auto& info : windows()) {
    if (info.id == fromWindowId) continue;
    calls.emplace_back(info.id, invoke(fromWindowId, info.id, method, arguments, timeout));
  }
  std::vector<WindowCallOutcome> outcomes;
  for (auto& [windowId, call] : calls) {
    WindowCallOutcome outcome{windowId, nullptr, nullptr};
    try {
      outcome.result = co_await call;
    } catch (...) {
      outcome.error = std::current_exception();
    }
    outcomes.push_back(std::move(outcome));
  }
  co_return outcomes;
}

void WindowRegistry::closeAll() {
  std::vector<QPointer<QWidget>> made;
  for (const auto& [id, entry] : windows_) made.push_back(entry.window);
  for (const auto& window : made) delete window.data();
}

}  // namespace vorn::platform
