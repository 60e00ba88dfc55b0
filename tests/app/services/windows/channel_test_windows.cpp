#include "app/services/windows/channel_test_windows.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <algorithm>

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

LightPlayerPage::LightPlayerPage(PlayerPageInputs pageInputs, QWidget* parent)
    : QWidget(parent), inputs(std::move(pageInputs)) {
  setObjectName(QStringLiteral("lightPlayerPage"));
}

LightPlayerPage::~LightPlayerPage() = default;

namespace {

QCoro::Task<Json> answerAfter(std::chrono::milliseconds wait, platform::AliveToken alive,
                              std::function<QCoro::Task<Json>()> answer) {
  co_await platform::delay(wait);
  if (!alive) throw platform::StateError("player window gone");
  co_return co_await answer();
}

QCoro::Task<void> lightNothing() { co_return; }

QCoro::Task<Json> answerNever() {
  co_await platform::Completion<void>();
  co_return Json();
}

}  // namespace

LightPlayerWindow::LightPlayerWindow(platform::Engine* engine, DiagnosticLogService* log)
    : QObject(engine), engine_(engine) {
  theme_ = new ThemeController(this);
  PlayerWindowScreenServices services;
  services.engine = engine;
  services.log = log;
  services.theme = theme_;
  services.syncCurrentPlayback = [this, alive = lifetime_.token()]() -> QCoro::Task<void> {
    if (!alive) return lightNothing();
    return saveShownPage();
  };
  services.waitForPlayersDisposed = [this, alive = lifetime_.token()]() -> QCoro::Task<void> {
    if (!alive) return lightNothing();
    return waitForPlayers();
  };
  services.displays = [this] {
    std::vector<platform::DisplayInfo> displays;
    for (const QRectF& area : workAreas) {
      displays.push_back({QStringLiteral("display"), area.toRect(), area.toRect(), 1.0, false});
    }
    return displays;
  };
  services.createPage = [this](PlayerPageInputs inputs, QWidget* parent) -> QWidget* {
    ++pagesBuilt_;
    const std::string id = PlayerWindowService::videoId(inputs.video).toStdString();
    events.push_back("page " + id);
    auto* page = new LightPlayerPage(std::move(inputs), parent);
    connect(page, &QObject::destroyed, this, [this, id] { events.push_back("page gone " + id); });
    return page;
  };
  services.createLoginPage = [this](LoginPanelInputs inputs, QWidget* parent) -> QWidget* {
    loginInputs = std::move(inputs);
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("lightLoginPage"));
    return page;
  };
  PlayerWindowScreen::Inputs inputs;
  inputs.video = PlayerWindowService::decodeVideo(engine->launchText()).value_or(Json::object());
  inputs.appName = QStringLiteral("澜屿视频");
  inputs.onThemeModeChanged = [this](QString mode) { themeMode = mode; };
  inputs.onFontSettingsChanged = [this] {
    ++fontReloads;
    return lightNothing();
  };
  screen_ = new PlayerWindowScreen(std::move(inputs), std::move(services));
  engine->setRootWidget(screen_);
  screenHandler_ = engine->windowMethodHandler();
  engine->setWindowMethodHandler(
      [this](const platform::WindowMethodCall& call) { return handle(call); });
}

LightPlayerWindow::~LightPlayerWindow() = default;

Json LightPlayerWindow::shownVideo() const {
  return screen_ && screen_->video() ? *screen_->video() : Json::object();
}

int LightPlayerWindow::tokenChanges() const {
  return int(std::count(calls.begin(), calls.end(), std::string(window_method::kAuthTokensChanged)));
}

QCoro::Task<void> LightPlayerWindow::saveShownPage() {
  ++playbackSaves;
  events.push_back("save");
  if (holdSaves) {
    const platform::Completion<void> held = *holdSaves;
    co_await platform::Completion<void>(held);
  }
  if (failingSaves > 0) {
    --failingSaves;
    throw platform::StateError("save failed");
  }
  co_return;
}

QCoro::Task<void> LightPlayerWindow::waitForPlayers() {
  events.push_back("disposed");
  if (holdDisposals) {
    const platform::Completion<void> held = *holdDisposals;
    co_await platform::Completion<void>(held);
  }
  if (failingDisposals > 0) {
    --failingDisposals;
    throw platform::StateError("players failed");
  }
  co_return;
}

QCoro::Task<Json> LightPlayerWindow::handle(platform::WindowMethodCall call) {
  if (silentMethods_.count(call.method)) {
    calls.push_back(call.method);
    return answerNever();
  }
  if (const auto late = lateAnswers_.find(call.method); late != lateAnswers_.end()) {
    std::function<QCoro::Task<Json>()> later = [this, call] { return handleNow(call); };
    return answerAfter(late->second, lifetime_.token(), std::move(later));
  }
  return handleNow(std::move(call));
}

QCoro::Task<Json> LightPlayerWindow::handleNow(platform::WindowMethodCall call) {
  calls.push_back(call.method);
  if (auto failing = failures_.find(call.method);
      failing != failures_.end() && failing->second > 0) {
    --failing->second;
    throw platform::StateError(call.method + " failed");
  }
  if (!screenHandler_) throw platform::StateError("player window gone");
  QCoro::Task<Json> answering = screenHandler_(call);
  co_return co_await std::move(answering);
}

// ---------------------------------------------------------------------------

ChannelWindow::ChannelWindow(platform::Engine* engine, const platform::StandardFolders& folders)
    : QObject(engine), engine(engine), log(folders), service(engine, log) {
  if (PlayerWindowService::isPlayerWindow(engine->launchText())) {
    player = new LightPlayerWindow(engine, &log);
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
