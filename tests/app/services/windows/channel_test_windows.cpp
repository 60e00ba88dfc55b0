#include "app/services/windows/channel_test_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>

#include "app/utils/player_window_geometry.h"
#include "platform/async/delay.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/windows/window_controller.h"
#include "platform/windows/window_registry.h"
#include "support/task_outcome.h"

namespace vorn::testing {

namespace m = window_method;
using platform::WindowRegistry;

namespace {

WindowRegistry& registry() { return WindowRegistry::instance(); }

QCoro::Task<bool> writePreference(std::shared_ptr<FakeMainServices> main, std::string key,
                                  Json value, std::optional<AuthSession> owner, bool remove) {
  co_await platform::delay(main->writeDelay);
  if (owner && *owner != main->current) co_return false;
  if (key == "unwritable") throw platform::StateError(remove ? "偏好删除失败" : "偏好保存失败");
  if (remove) {
    main->store.erase(key);
  } else {
    main->store[key] = std::move(value);
  }
  co_return true;
}

}  // namespace

MainWindowMethodHandler::Services FakeMainServices::services(
    std::shared_ptr<FakeMainServices> self) const {
  MainWindowMethodHandler::Services services;
  // Copies: QCoro 0.8 moves from a non-const lvalue given to co_return.
  services.preferenceSnapshot = [self]() -> QCoro::Task<Json> { co_return Json(self->store); };
  services.setPreference = [self](std::string key, Json value, std::optional<AuthSession> owner) {
    return writePreference(self, std::move(key), std::move(value), std::move(owner), false);
  };
  services.removePreference = [self](std::string key, std::optional<AuthSession> owner) {
    return writePreference(self, std::move(key), nullptr, std::move(owner), true);
  };
  services.encryptionSessionForPlayer = [self](Json arguments) -> QCoro::Task<Json> {
    self->encryptionSessionArguments.push_back(std::move(arguments));
    co_return Json(self->encryptionSession);
  };
  services.applySyncedTokens = [self]() -> QCoro::Task<void> {
    ++self->syncedTokenReloads;
    co_return;
  };
  services.reloadFromStorage = [self]() -> QCoro::Task<void> {
    ++self->storageReloads;
    co_return;
  };
  services.isLoggedIn = [] { return true; };
  services.isSessionCurrent = [self](const AuthSession& owner) { return owner == self->current; };
  services.diagnostic = [self](QString message, Json fields) {
    self->diagnostics.emplace_back(std::move(message), std::move(fields));
  };
  services.addToHistory = [self](RelayedHistoryEntry entry,
                                 AuthSession owner) -> QCoro::Task<void> {
    self->history.emplace_back(std::move(entry), std::move(owner));
    co_return;
  };
  services.removeHistoryItem = [self](QString videoId, AuthSession owner) -> QCoro::Task<void> {
    self->removedHistory.emplace_back(std::move(videoId), std::move(owner));
    co_return;
  };
  services.clearHistory = [self](AuthSession) -> QCoro::Task<void> {
    ++self->historyClears;
    co_return;
  };
  return services;
}

// ---------------------------------------------------------------------------

FakePlayerWindow::FakePlayerWindow(platform::Engine* engine)
    : QObject(engine),
      engine_(engine),
      launchBounds_(PlayerWindowService::decodeWindowBounds(engine->launchText())) {
  shownVideo = PlayerWindowService::decodeVideo(engine->launchText()).value_or(Json::object());
  engine->setWindowMethodHandler(
      [this](const platform::WindowMethodCall& call) { return handle(call); });
}

FakePlayerWindow::~FakePlayerWindow() = default;

namespace {

QCoro::Task<Json> answer(Json value) { co_return value; }

QCoro::Task<Json> answerWhenDone(QCoro::Task<void> work) {
  co_await work;
  co_return Json();
}

QCoro::Task<Json> answerWhenDone(platform::Completion<void> done) {
  co_await done;
  co_return Json();
}

}  // namespace

// Not a coroutine: each method gives the task that answers it. (Lambdas with
// captures written inside a co_await expression are miscompiled by GCC 12.)
QCoro::Task<Json> FakePlayerWindow::handle(const platform::WindowMethodCall& call) {
  const std::string& method = call.method;
  const Json& arguments = call.arguments;
  calls.push_back(method);
  if (auto failing = failures_.find(method); failing != failures_.end() && failing->second > 0) {
    --failing->second;
    throw platform::StateError(method + " failed");
  }
  auto* controller = engine_->windowController();

  if (method == m::kAuthTokensChanged) {
    ++tokenChanges;
    return answer(nullptr);
  }
  if (method == m::kSetThemeMode) {
    if (arguments.is_object() && arguments.contains("mode") && arguments["mode"].is_string()) {
      themeMode = QString::fromStdString(arguments["mode"].get<std::string>());
    }
    return answer(nullptr);
  }
  if (method == m::kGetVideoId) {
    return answer(PlayerWindowService::videoId(shownVideo).toStdString());
  }
  if (method == m::kSetVideo) {
    if (!arguments.is_object() || !arguments.contains("video") || !arguments["video"].is_object() ||
        closing_ || hiding_) {
      return answer(nullptr);
    }
    return answerWhenDone(queued([this, video = arguments["video"]] {
      if (closing_ || hiding_) return;
      const QString id = PlayerWindowService::videoId(video);
      if (!id.isEmpty() && id == PlayerWindowService::videoId(shownVideo)) return;
      ++playbackSaves;  // the shown video's state is saved before the switch
      shownVideo = video;
      ++videoSwitches;
    }));
  }
  if (method == m::kSyncPlayback) return answerWhenDone(queued([this] { ++playbackSaves; }));
  if (method == m::kHideAndStop || method == m::kBossKeyHide) {
    return hide(method == m::kBossKeyHide);
  }
  if (method == m::kCloseAndStop) return close();
  if (method == m::kSyncWindowBounds) {
    return answerWhenDone(queued([this, arguments, controller] {
      if (closing_ || controller->isMaximized()) return;
      if (const auto bounds = PlayerWindowService::decodeWindowBounds(arguments)) {
        fitWindowToWorkArea(bounds);
      }
    }));
  }
  if (method == m::kWindowShow) {
    return answerWhenDone(queued([this, controller] {
      if (closing_) return;
      fitWindowToWorkArea(shownOnce ? std::nullopt : launchBounds_);
      shownOnce = true;
      controller->setSkipTaskbar(false);
      controller->show();
      pausedByBossKey = false;
    }));
  }
  if (method == m::kWindowFocus) {
    if (!closing_) controller->focus();
    return answer(nullptr);
  }
  throw PlayerWindowService::playerWindowMethodNotImplemented(method);
}

QCoro::Task<void> FakePlayerWindow::queued(std::function<void()> step) {
  return methods_.run<void>([alive = lifetime_.token(), step]() -> QCoro::Task<void> {
    if (alive) step();
    co_return;
  });
}

QCoro::Task<Json> FakePlayerWindow::hide(bool forBossKey) {
  if (closing_) return answerWhenDone(*closing_);
  if (hiding_) return answerWhenDone(*hiding_);
  platform::Completion<void> done;
  hiding_ = done;
  return answerWhenDone(queued([this, forBossKey, done]() mutable {
    ++playbackSaves;
    if (forBossKey) {
      pausedByBossKey = true;
    } else {
      shownVideo = Json::object();  // the video is released
    }
    engine_->windowController()->hide();
    hiding_.reset();
    done.complete();
  }));
}

QCoro::Task<Json> FakePlayerWindow::close() {
  if (closing_) return answerWhenDone(*closing_);
  closing_ = platform::Completion<void>();
  auto* controller = engine_->windowController();
  controller->hide();
  ++playbackSaves;
  controller->setSkipTaskbar(true);
  controller->setPreventClose(false);
  closing_->complete();
  // The reply goes out before the window (and this handler) ends.
  QTimer::singleShot(0, controller, [controller] { controller->destroy(); });
  return answer(nullptr);
}

void FakePlayerWindow::fitWindowToWorkArea(std::optional<QRectF> target) {
  auto* controller = engine_->windowController();
  if (controller->isFullScreen() || controller->isMaximized() || workAreas.empty()) return;
  const QRectF current(controller->bounds());
  const QRectF wanted = target.value_or(current);
  const QRectF area = PlayerWindowGeometry::selectWorkArea(wanted, workAreas);
  controller->setMinimumSize(PlayerWindowGeometry::minimumSize(area.size()).toSize());
  const QRectF fitted = PlayerWindowGeometry::fitBounds(wanted, area);
  if (fitted != current) controller->setBounds(fitted.toRect());
}

// ---------------------------------------------------------------------------

ChannelWindow::ChannelWindow(platform::Engine* engine, const platform::StandardFolders& folders)
    : QObject(engine), engine(engine), log(folders), service(engine, log) {
  if (PlayerWindowService::isPlayerWindow(engine->launchText())) {
    player = new FakePlayerWindow(engine);
  } else {
    main = std::make_shared<FakeMainServices>();
    engine->setWindowMethodHandler(
        MainWindowMethodHandler(main->services(main)).asWindowMethodHandler());
  }
  // init() opens the log at once; its start-up lines follow on the log's queue.
  platform::fireAndForget(log.init());
}

ChannelWindow::~ChannelWindow() = default;

ChannelWindows::ChannelWindows() : folders_(platform::StandardFolders::under(root_.path())) {
  registry().setEngineStarter([this](platform::Engine* engine) {
    windows_[engine->windowId()] = new ChannelWindow(engine, folders_);
  });
}

ChannelWindows::~ChannelWindows() {
  registry().closeAll();
  registry().setEngineStarter(nullptr);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int ChannelWindows::openMainWindow(const QString& launchText) {
  const int id = registry().createWindow(launchText);
  registry().window(id)->setGeometry(100, 80, 1280, 800);
  return id;
}

ChannelWindow* ChannelWindows::window(int windowId) const {
  const auto found = windows_.find(windowId);
  return found == windows_.end() || !registry().engine(windowId) ? nullptr : found->second.data();
}

std::optional<int> ChannelWindows::playerWindowId() const {
  for (const auto& info : registry().windows()) {
    if (PlayerWindowService::isPlayerWindow(info.launchText)) return info.id;
  }
  return std::nullopt;
}

int ChannelWindows::windowCount() const { return int(registry().windows().size()); }

QStringList ChannelWindows::logLines(int windowId) const {
  auto& log = window(windowId)->log;
  // Every earlier line of every window is written (each window's lines reach
  // the file in their own order, not in call order across windows).
  for (const auto& [id, other] : windows_) {
    if (other && id != windowId) expectValue(other->log.info(QStringLiteral("test marker")));
  }
  expectValue(log.info(QStringLiteral("test marker")));
  QStringList lines;
  const QDir folder(log.directory());
  for (const auto& name : folder.entryList({"*.log", "*.log.1"}, QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (!file.open(QIODevice::ReadOnly)) continue;
    lines += QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  return lines;
}

}  // namespace vorn::testing
