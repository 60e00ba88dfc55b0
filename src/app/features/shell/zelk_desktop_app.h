#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "app/features/shell/shell_dependencies.h"
#include "app/theme/app_theme.h"
#include "platform/async/completion.h"
#include "platform/async/lifetime_guard.h"

class QStackedLayout;

namespace vorn {

class AppContext;
class ThemeController;
class WindowExitCoordinator;
class WindowKeys;

// The main window's root: the shell with the theme and the home page (the
// main screen, or the fallback screen after a failed start-up), the theme
// mode, the first frame's size, the main side of the window channel, the
// boss-key channel, the tray icon, the announcement and update offer after
// start-up, and the renewal of the session keys after a long pause. Closing,
// hiding, exiting and the boss key are its WindowExitCoordinator's.
class ZelkDesktopApp : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kAppName = "澜屿视频";
  static constexpr const char* kThemeModeKey = "desktop_theme_mode";
  static constexpr std::chrono::seconds kKeyRenewalPause{240};

  ZelkDesktopApp(AppContext& context, ShellPlatform platform, ShellServices services,
                 QWidget* parent = nullptr);
  ~ZelkDesktopApp() override;

  ThemeController& theme() const { return *theme_; }
  WindowExitCoordinator& exits() const { return *exits_; }
  platform::SystemTray* tray() const { return tray_.get(); }
  QWidget* homePage() const { return home_; }
  bool serverConnectionFailed() const { return serverConnectionFailed_; }
  bool isAnnouncementShown() const { return announcementShown_; }
  bool isUpdateShown() const { return updateShown_; }
  bool isRenewingKeys() const { return renewingKeys_; }
  int windowId() const { return windowId_; }

  // The size of the first frame for a display: 80 % x 94 % of its logical
  // size, held within 1280..3200 x 800..2400.
  static QSize firstFrameSize(const platform::DisplayInfo& display);

  // Stores the mode, applies it, and tells the player window.
  QCoro::Task<void> setThemeMode(ThemeMode mode);
  // The fallback screen's retry: reset, reconnect and get session keys; the
  // main screen replaces the fallback screen when it works.
  QCoro::Task<bool> retryServerConnection();
  // The main screen has finished its start-up.
  void onMainScreenStartupReady();
  // The application became active, inactive, hidden or suspended.
  void handleApplicationState(Qt::ApplicationState state);
  // Sizes and centres the window for the primary display (before the first
  // frame, which shows it).
  void applyWindowGeometry();
  // Shows and focuses the window (at the first frame).
  void showAndFocusWindow();
  // The tray icon with its tooltip and menu; again after a boss-key hide.
  void initTray();
  void removeTray();
  bool trayAvailable() const;
  void handleTrayMenuItem(const QString& key);

 signals:
  void homePageChanged();
  // The announcement and update steps have run (or will never run).
  void startupDialogsFinished();

 protected:
  bool event(QEvent* event) override;

 private:
  void registerMainWindowHandler();
  void serveBossKeyChannel();
  QCoro::Task<void> loadBossKey();
  QCoro::Task<void> loadFontSettings();
  QCoro::Task<void> syncPlayerWindowFonts();
  QCoro::Task<void> loadThemeMode();
  void applyThemeMode(ThemeMode mode);
  void applyTheme();
  void showHomePage();
  void onFirstFrame();
  QCoro::Task<void> runStartupDialogs();
  QCoro::Task<void> renewEncryptionSession();
  bool dialogHostMounted() const;

  AppContext& context_;
  ShellPlatform platform_;
  ShellServices services_;
  ThemeController* theme_ = nullptr;
  WindowExitCoordinator* exits_ = nullptr;
  WindowKeys* keys_ = nullptr;
  std::unique_ptr<platform::SystemTray> tray_;
  QStackedLayout* stack_ = nullptr;
  QPointer<QWidget> home_;
  platform::Completion<std::optional<PCAnnouncementConfig>> announcementRequest_;
  platform::Completion<void> mainScreenReady_;
  std::optional<std::chrono::steady_clock::time_point> pausedSince_;
  int windowId_ = -1;
  bool renewingKeys_ = false;
  bool announcementShown_ = false;
  bool updateShown_ = false;
  bool serverConnectionFailed_ = false;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
