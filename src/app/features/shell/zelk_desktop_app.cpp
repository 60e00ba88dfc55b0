#include "app/features/shell/zelk_desktop_app.h"

#include <QEvent>
#include <QDebug>
#include <QGuiApplication>
#include <QStackedLayout>
#include <QTimer>
#include <cmath>

#include "app/app_context.h"
#include "app/config/build_settings.h"
#include "app/features/shell/fallback_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/features/shell/window_exit_coordinator.h"
#include "app/services/api/api_service.h"
#include "app/services/encryption/encryption_service.h"
#include "app/services/preferences/boss_key_service.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/windows/player_window_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/window_keys.h"
#include "app/utils/safe_error.h"
#include "app/utils/print_failure.h"
#include "platform/async/alive_token.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"
#include "platform/windows/window_controller.h"

namespace vorn {

namespace {

const QString kShowWindow = QStringLiteral("show_window");
const QString kShowPlayer = QStringLiteral("show_player");
const QString kExitApp = QStringLiteral("exit_app");
const QString kTrayMethod = QStringLiteral("onTrayMenuItemClick");

std::vector<platform::TrayMenuItem> trayMenu() {
  return {{kShowWindow, QStringLiteral("显示主窗口")},
          {kShowPlayer, QStringLiteral("显示播放窗口")},
          {QString(), QString(), true, false},
          {kExitApp, QStringLiteral("退出应用")}};
}

QString appName() { return QString::fromUtf8(ZelkDesktopApp::kAppName); }

// The announcement is asked for at creation and read after start-up; it
// never fails (a failure finds no announcement).
QCoro::Task<void> fetchAnnouncement(
    std::function<QCoro::Task<std::optional<PCAnnouncementConfig>>()> fetch,
    platform::Completion<std::optional<PCAnnouncementConfig>> result) {
  std::optional<PCAnnouncementConfig> announcement;
  try {
    if (fetch) announcement = co_await fetch();
  } catch (...) {
    announcement.reset();
  }
  result.complete(std::move(announcement));
}

QCoro::Task<Json> answerBossKeyCall(QPointer<WindowExitCoordinator> exits,
                                    platform::MethodCall call) {
  if (!exits) co_return Json();
  co_return co_await exits->handleBossKeyCall(std::move(call));
}

QCoro::Task<std::optional<WindowCloseDialogResult>> noDialog() { co_return std::nullopt; }

Typography typographyOf(const DesktopFontScaleService& fonts) {
  return Typography{fonts.family(), fonts.weight(), infoOf(fonts.value()).factor};
}

}  // namespace

ZelkDesktopApp::ZelkDesktopApp(AppContext& context, ShellPlatform platform,
                               ShellServices services, QWidget* parent)
    : QWidget(parent),
      context_(context),
      platform_(std::move(platform)),
      services_(std::move(services)),
      serverConnectionFailed_(context.shell().startupFailed) {
  setObjectName(QStringLiteral("zelkDesktopApp"));
  setAttribute(Qt::WA_StyledBackground);
  keys_ = new WindowKeys(this);
  theme_ = new ThemeController(this);
  theme_->setTypography(typographyOf(context_.fontScale()));
  // Before the stored settings are loaded below: a load that needs no wait
  // (the main window's store is in memory) reports before the shell exists.
  connect(&context_.fontScale(), &DesktopFontScaleService::typographyVersionChanged, this,
          [this] { theme_->setTypography(typographyOf(context_.fontScale())); });
  // A saved change reaches an open player window too; the load at start does not.
  connect(&context_.fontScale(), &DesktopFontScaleService::settingsSaved, this, [this] {
    context_.forget(syncPlayerWindowFonts(), QStringLiteral("player window fonts"));
  });

  WindowExitCoordinator::Dependencies exitDependencies;
  exitDependencies.limits = platform_.limits;
  exitDependencies.exitProcess = platform_.exitProcess;
  exitDependencies.syncCurrentPlayback = services_.syncCurrentPlayback;
  exitDependencies.showCloseDialog = [this] {
    if (!dialogHostMounted()) return noDialog();
    return showWindowCloseDialog(context_.shell().dialogHost.widget, *theme_, appName(),
                                 trayAvailable());
  };
  exitDependencies.createTray = [this] { initTray(); };
  exitDependencies.trayAvailable = [this] { return trayAvailable(); };
  exitDependencies.removeTray = [this] { removeTray(); };
  exitDependencies.mounted = [alive = lifetime_.token()] { return alive.alive(); };
  exits_ = new WindowExitCoordinator(context_, std::move(exitDependencies), this);

  // A: the creation steps, in order.
  context_.forget(fetchAnnouncement(services_.fetchAnnouncement, announcementRequest_),
                  QStringLiteral("announcement"));
  registerMainWindowHandler();
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          &ZelkDesktopApp::handleApplicationState);
  if (auto* window = context_.engine()->windowController()) {
    connect(window, &platform::WindowController::closeRequested, exits_,
            &WindowExitCoordinator::requestWindowClose);
  }
  serveBossKeyChannel();
  context_.forget(loadBossKey(), QStringLiteral("boss key"));
  context_.forget(loadFontSettings(), QStringLiteral("font settings"));
  context_.forget(loadThemeMode(), QStringLiteral("theme mode"));
  initTray();
  // Sized and centred now, before the first frame shows the window.
  applyWindowGeometry();
  platform::Engine* engine = context_.engine();
  if (engine->hasProducedFirstFrame()) {
    QTimer::singleShot(0, this, [this] { onFirstFrame(); });
  } else {
    connect(engine, &platform::Engine::firstFrame, this, [this] { onFirstFrame(); },
            Qt::SingleShotConnection);
  }

  // G: the shell.
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);
  connect(theme_, &ThemeController::changed, this, [this] { applyTheme(); });
  applyTheme();
  context_.shell().dialogHost = DialogHost{this, theme_};
  context_.shell().openInBrowser = platform_.openInBrowser;
  context_.shell().exitProcess = platform_.exitProcess;
  context_.shell().createWebView = platform_.createWebView;
  showHomePage();
}

ZelkDesktopApp::~ZelkDesktopApp() {
  // Before the widgets: what they do as they go is no longer watched.
  delete keys_;
  keys_ = nullptr;
  // I: the waits of this root end here, without touching it.
  lifetime_.end();
  mainScreenReady_.complete();
  if (auto* channel = context_.engine()->methodChannel(
          QString::fromLatin1(BossKeyService::kChannelName))) {
    channel->setAppHandler(nullptr);
  }
  if (context_.shell().dialogHost.widget == this) context_.shell().dialogHost = DialogHost{};
  removeTray();
}

QSize ZelkDesktopApp::firstFrameSize(const platform::DisplayInfo& display) {
  // Qt gives displays in logical pixels already: the ratio is not applied again.
  const double width = std::clamp(display.geometry.width() * metrics::kFirstFrameWidthShare,
                                  double(metrics::kFirstFrameMinWidth),
                                  double(metrics::kFirstFrameMaxWidth));
  const double height = std::clamp(display.geometry.height() * metrics::kFirstFrameHeightShare,
                                   double(metrics::kFirstFrameMinHeight),
                                   double(metrics::kFirstFrameMaxHeight));
  return QSize(static_cast<int>(std::floor(width)), static_cast<int>(std::floor(height)));
}

void ZelkDesktopApp::registerMainWindowHandler() {
  platform::Engine* engine = context_.engine();
  windowId_ = engine->windowId();
  engine->setWindowMethodHandler(context_.mainWindowMethodHandler());
}

void ZelkDesktopApp::serveBossKeyChannel() {
  auto* channel =
      context_.engine()->methodChannel(QString::fromLatin1(BossKeyService::kChannelName));
  if (!channel) return;
  channel->setAppHandler([exits = QPointer<WindowExitCoordinator>(exits_)](
                             const platform::MethodCall& call) {
    return answerBossKeyCall(exits, call);
  });
}

QCoro::Task<void> ZelkDesktopApp::loadBossKey() {
  const platform::AliveToken alive = lifetime_.token();
  BossKeyService& bossKey = context_.bossKey();
  const std::optional<std::optional<Json>> stored =
      co_await platform::whileAlive(alive, bossKey.load());
  if (!stored || !*stored || !(*stored)->is_object()) co_return;
  const Json& shortcut = **stored;
  const auto modifiers = shortcut.find("modifiers");
  const auto virtualKey = shortcut.find("virtualKey");
  if (modifiers == shortcut.end() || virtualKey == shortcut.end() ||
      !modifiers->is_number_integer() || !virtualKey->is_number_integer()) {
    co_return;
  }
  // Stored values go unchanged: the host refuses what is not a 32-bit value.
  QCoro::Task<bool> configuring = printFailureOf(bossKey.configure(*modifiers, *virtualKey),
                                                 QStringLiteral("加载老板键失败: "), alive);
  co_await std::move(configuring);
}

QCoro::Task<void> ZelkDesktopApp::loadFontSettings() {
  co_await context_.fontScale().load();
}

QCoro::Task<void> ZelkDesktopApp::loadThemeMode() {
  const platform::AliveToken alive = lifetime_.token();
  const std::optional<SharedPreferences> preferences =
      co_await platform::whileAlive(alive, SharedPreferences::getInstance(context_.preferences()));
  if (!preferences) co_return;
  const std::optional<QString> stored = preferences->getString(kThemeModeKey);
  applyThemeMode(themeModeFromText(stored.value_or(QString())));
}

QCoro::Task<void> ZelkDesktopApp::setThemeMode(ThemeMode mode) {
  const platform::AliveToken alive = lifetime_.token();
  const QString text = themeModeText(mode);
  DesktopPreferences& store = context_.preferences();
  PlayerWindowService& playerWindows = context_.playerWindows();
  SharedPreferences preferences = co_await SharedPreferences::getInstance(store);
  co_await preferences.setString(kThemeModeKey, text);
  if (!alive.alive()) co_return;
  applyThemeMode(mode);
  QCoro::Task<bool> syncing = printFailureOf(playerWindows.syncThemeMode(text),
                                             QStringLiteral("同步播放窗口主题失败: "), alive);
  co_await std::move(syncing);
}

// An open player window takes the settings the store now holds.
QCoro::Task<void> ZelkDesktopApp::syncPlayerWindowFonts() {
  QCoro::Task<bool> syncing = printFailureOf(context_.playerWindows().syncFontSettings(),
                                             QStringLiteral("同步播放窗口字体失败: "),
                                             lifetime_.token());
  co_await std::move(syncing);
}

void ZelkDesktopApp::applyThemeMode(ThemeMode mode) { theme_->setMode(mode); }

void ZelkDesktopApp::applyTheme() { AppTheme::applyToWindow(this, theme_->theme()); }

bool ZelkDesktopApp::event(QEvent* event) {
  // Placed in its window: the window takes the theme too.
  if (event->type() == QEvent::ParentChange && theme_) applyTheme();
  return QWidget::event(event);
}

void ZelkDesktopApp::showHomePage() {
  QWidget* previous = home_;
  if (serverConnectionFailed_) {
    FallbackScreen::Inputs inputs{
        appName(),
        context_.buildSettings().fallbackUrl(),
        context_.shell().startupError,
        [this] { return retryServerConnection(); },
        [this] { return exits_->closeAfterSync(); },
        platform_.createWebView,
        platform_.openInBrowser};
    home_ = new FallbackScreen(std::move(inputs), *theme_, this);
  } else {
    MainScreen::Inputs inputs{
        appName(),
        [this] { onMainScreenStartupReady(); },
        [this](ThemeMode mode) { return setThemeMode(mode); },
        [this] { exits_->requestWindowClose(); }};
    home_ = new MainScreen(std::move(inputs), context_, *theme_, platform_.mainScreen, this);
  }
  stack_->addWidget(home_);
  stack_->setCurrentWidget(home_);
  if (previous) {
    stack_->removeWidget(previous);
    previous->deleteLater();
  }
  emit homePageChanged();
}

void ZelkDesktopApp::onFirstFrame() {
  showAndFocusWindow();
  if (serverConnectionFailed_) {
    // No dialogs for the life of this root, not even after a retry works.
    emit startupDialogsFinished();
    return;
  }
  context_.forget(runStartupDialogs(), QStringLiteral("start-up dialogs"));
}

void ZelkDesktopApp::applyWindowGeometry() {
  platform::WindowController* window = context_.engine()->windowController();
  if (!window) return;
  const std::optional<platform::DisplayInfo> display =
      platform_.primaryDisplay ? platform_.primaryDisplay() : std::nullopt;
  if (!display) return;
  window->setSize(firstFrameSize(*display));
  window->center();
}

void ZelkDesktopApp::showAndFocusWindow() {
  platform::WindowController* window = context_.engine()->windowController();
  if (!window) return;
  window->show();
  window->focus();
}

void ZelkDesktopApp::onMainScreenStartupReady() { mainScreenReady_.complete(); }

QCoro::Task<void> ZelkDesktopApp::runStartupDialogs() {
  const platform::AliveToken alive = lifetime_.token();
  co_await platform::Completion<void>(mainScreenReady_);
  if (!alive.alive()) co_return;
  announcementShown_ = true;
  const std::optional<PCAnnouncementConfig> announcement =
      co_await platform::Completion<std::optional<PCAnnouncementConfig>>(announcementRequest_);
  if (!alive.alive()) co_return;
  if (announcement && dialogHostMounted() && services_.showAnnouncementDialog) {
    if (!co_await platform::whileAlive(alive, services_.showAnnouncementDialog(this, *announcement))) {
      co_return;
    }
  }
  // The update offer is fetched only now, after the announcement has closed.
  updateShown_ = true;
  std::optional<PCUpdateInfo> offer;
  if (services_.fetchUpdateOffer) {
    const auto fetched = co_await platform::whileAlive(alive, services_.fetchUpdateOffer());
    if (!fetched) co_return;
    offer = *fetched;
  }
  if (offer && dialogHostMounted() && services_.showUpdateDialog) {
    if (!co_await platform::whileAlive(alive, services_.showUpdateDialog(this, *offer))) {
      co_return;
    }
  }
  emit startupDialogsFinished();
}

bool ZelkDesktopApp::dialogHostMounted() const {
  return context_.shell().dialogHost.isMounted();
}

void ZelkDesktopApp::handleApplicationState(Qt::ApplicationState state) {
  const auto now = platform_.now ? platform_.now() : std::chrono::steady_clock::now();
  if (state == Qt::ApplicationActive) {
    const auto since = std::exchange(pausedSince_, std::nullopt);
    if (since && now - *since >= kKeyRenewalPause) {
      context_.forget(renewEncryptionSession(), QStringLiteral("key renewal"));
    }
    return;
  }
  if (!pausedSince_) pausedSince_ = now;
}

QCoro::Task<void> ZelkDesktopApp::renewEncryptionSession() {
  if (renewingKeys_) co_return;
  const platform::AliveToken alive = lifetime_.token();
  renewingKeys_ = true;
  EncryptionService& encryption = context_.encryption();
  encryption.clearKeys();
  QCoro::Task<bool> renewing =
      printFailureOf(encryption.ensureValidKeys(), QStringLiteral("恢复加密会话失败: "), alive);
  co_await std::move(renewing);
  if (alive.alive()) renewingKeys_ = false;
}

QCoro::Task<bool> ZelkDesktopApp::retryServerConnection() {
  const platform::AliveToken alive = lifetime_.token();
  ApiService& api = context_.api();
  EncryptionService& encryption = context_.encryption();
  try {
    api.reset();
    co_await api.init();
    co_await encryption.ensureValidKeys();
  } catch (...) {
    qDebug().noquote() << QStringLiteral("重试 API 初始化失败，错误码 ") +
                              safeErrorCode(std::current_exception(), SafeErrorKind::configuration);
    co_return false;
  }
  if (alive.alive()) {
    serverConnectionFailed_ = false;
    showHomePage();
  }
  co_return true;
}

void ZelkDesktopApp::initTray() {
  if (!platform_.createTray) return;
  removeTray();
  tray_ = platform_.createTray();
  if (!tray_) return;
  tray_->setIcon(AppIcons::brandIcon());
  tray_->setToolTip(appName());
  tray_->setContextMenu(trayMenu());
  platform::SystemTray* tray = tray_.get();
  connect(tray, &platform::SystemTray::leftButtonPressed, this, [this] {
    context_.forget(exits_->showAndFocusWindow(), QStringLiteral("tray show"));
  });
  connect(tray, &platform::SystemTray::rightButtonPressed, tray,
          [tray] { tray->popUpContextMenu(); });
  connect(tray, &platform::SystemTray::menuItemClicked, this,
          [this](const QString& key) { handleTrayMenuItem(key); });
}

bool ZelkDesktopApp::trayAvailable() const {
  return !platform_.trayAvailable || platform_.trayAvailable();
}

void ZelkDesktopApp::removeTray() {
  if (!tray_) return;
  tray_->destroy();
  tray_.reset();
}

void ZelkDesktopApp::handleTrayMenuItem(const QString& key) {
  bool known = false;
  for (const platform::TrayMenuItem& item : trayMenu()) known = known || item.key == key;
  if (!known || key.isEmpty()) return;
  const auto record = [this, &key](const char* stage) {
    context_.forget(exits_->writeExitRecord(kTrayMethod, QString::fromLatin1(stage), nullptr, key),
                    QStringLiteral("window exit record"));
  };
  record("entry");
  if (key == kShowWindow) {
    record("show_window_requested");
    context_.forget(exits_->showAndFocusWindow(), QStringLiteral("tray show"));
  } else if (key == kShowPlayer) {
    record("show_player_requested");
    context_.forget(context_.playerWindows().show(), QStringLiteral("tray show player"));
  } else if (key == kExitApp) {
    record("exit_requested");
    context_.forget(exits_->closeAfterSync(), QStringLiteral("tray exit"));
  } else {
    record("unknown_menu_item");
  }
}

}  // namespace vorn
