#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/features/shell/main_screen_settings.h"
#include "app/services/player/video_player_pause_controller.h"
#include "platform/async/completion.h"
#include "platform/async/lifetime_guard.h"
#include "platform/async/serial_queue.h"
#include "platform/core/json.h"
#include "platform/windows/display_info.h"
#include "platform/windows/window_method_call.h"

class QLabel;
class QStackedLayout;

namespace vorn::platform {
class Engine;
class WindowController;
}  // namespace vorn::platform

namespace vorn {

class AuthService;
class DiagnosticLogService;
class PlayerFullscreenObserver;
class PlayerWindowTitleBar;
class ThemeController;
class UnauthorizedNotifier;

// What the player window's screen hands each page it builds.
struct PlayerPageInputs {
  Json video;
  std::function<void()> onBack;
  std::function<void(Json)> onOpenVideo;
  // Completes when the sign-in page has been left.
  std::function<QCoro::Task<void>()> onOpenLogin;
  std::shared_ptr<VideoPlayerPauseController> pauseController;
};

using PlayerPageFactory = std::function<QWidget*(PlayerPageInputs inputs, QWidget* parent)>;

// The window's services the screen works with; all outlive it. The session
// parts may be missing (then "auth_tokens_changed" only answers and no
// unauthorised dialog is offered).
struct PlayerWindowScreenServices {
  platform::Engine* engine = nullptr;
  DiagnosticLogService* log = nullptr;
  const ThemeController* theme = nullptr;
  AuthService* auth = nullptr;
  UnauthorizedNotifier* unauthorized = nullptr;
  // The open page's save, then the preference flush.
  std::function<QCoro::Task<void>()> syncCurrentPlayback;
  // Ends when every player of the window has been created and released;
  // fails with the first failure of either.
  std::function<QCoro::Task<void>()> waitForPlayersDisposed;
  // The displays with their work areas; none lists the system's.
  std::function<std::vector<platform::DisplayInfo>()> displays;
  // The detail page of a video, and the sign-in page.
  PlayerPageFactory createPage;
  LoginPanelFactory createLoginPage;
};

// The player window's screen: its title bar over the page of the current
// video, and the player side of the window channel. Switches, saves, shows
// and the bodies of both hides run on one serial queue; the hides share one
// single-flight slot, the close has its own and is never queued; a
// generation counter stops a switch that another switch, a hide or the close
// overtook.
class PlayerWindowScreen : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    Json video = Json::object();
    QString appName;
    // Leaves the player's full-screen page and the window's full screen.
    std::function<QCoro::Task<void>()> onExitFullscreen;
    std::function<void(QString mode)> onThemeModeChanged;
    // Reads the stored font settings again (the main window changed them).
    std::function<QCoro::Task<void>()> onFontSettingsChanged;
    // Told about the pages pushed over the screen (the sign-in page).
    PlayerFullscreenObserver* observer = nullptr;
  };

  PlayerWindowScreen(Inputs inputs, PlayerWindowScreenServices services,
                     QWidget* parent = nullptr);
  ~PlayerWindowScreen() override;

  // The window method handler installed on the engine at start.
  QCoro::Task<Json> handleWindowMethod(platform::WindowMethodCall call);

  const std::optional<Json>& video() const { return video_; }
  QWidget* page() const { return page_; }
  bool isLoadingVideo() const { return isLoadingVideo_; }
  bool isClosing() const { return isClosing_; }
  bool isHiding() const { return isHiding_; }
  bool isMaximized() const { return isMaximized_; }
  bool wasLoggedIn() const { return wasLoggedIn_; }
  bool hasShownOnce() const { return hasShownOnce_; }
  std::int64_t videoGeneration() const { return videoGeneration_; }
  VideoPlayerPauseController& pauseController() { return *pauseController_; }
  // The title the bar shows for a video map.
  static QString titleOf(const Json& video);

  // Queues a switch to the video unless a hide or close runs.
  QCoro::Task<void> queueSetVideo(Json video);
  QCoro::Task<void> hideAndStop();
  QCoro::Task<void> hideForBossKey();
  QCoro::Task<void> closeWindow();
  // The close, every failure swallowed (the page's back action, the title
  // bar's close button, the native close request).
  void closeWindowFromUi();
  void toggleMaximize();
  // Pushes the sign-in page; completes when it has been left.
  QCoro::Task<void> openLogin();
  QCoro::Task<void> handleUnauthorized();

 private:
  static QCoro::Task<void> awaitDone(platform::Completion<void> done);

  // Channel.
  QCoro::Task<Json> answerMethod(platform::WindowMethodCall call);
  QCoro::Task<void> enqueue(std::function<QCoro::Task<void>()> task);
  QCoro::Task<void> setVideo(Json video);
  QCoro::Task<void> syncPlayback();
  QCoro::Task<void> syncPlaybackForExit(QString action);
  QCoro::Task<void> exitFullscreenForCleanup(QString action);
  QCoro::Task<void> releaseVideoResources();
  QCoro::Task<void> startHide(bool forBossKey);
  QCoro::Task<void> hideBody(bool forBossKey, platform::Completion<void> done);
  QCoro::Task<void> closeSequence(platform::Completion<void> done);
  QCoro::Task<void> syncWindowBounds(Json arguments);
  QCoro::Task<void> showWindow();
  void focusWindow();
  QCoro::Task<void> onAuthTokensChanged(std::string method, Json arguments);
  void fitWindowToWorkArea(std::optional<QRectF> target);
  bool switchMayGoOn(std::int64_t generation) const;

  // Session.
  void onAuthStateChanged();
  void diagnostic(const QString& message, Json fields, bool warning = false) const;
  bool hasAccessToken() const;

  // Window and layout.
  void startScreen();
  void registerHandler();
  void rebuild();
  void showPage();
  void showEmptyState();
  QCoro::Task<void> endOfFrame();
  void retirePage();
  void logError(const QString& message, std::exception_ptr error, Json fields = Json::object());
  void logInfo(const QString& message, Json fields = Json::object());
  platform::WindowController* window() const;
  bool mounted() const;

  Inputs inputs_;
  PlayerWindowScreenServices services_;
  std::optional<Json> video_;
  bool isLoadingVideo_ = false;
  bool isClosing_ = false;
  bool isHiding_ = false;
  bool isMaximized_ = false;
  // Shared with the page, whose pending player work may outlive it.
  std::shared_ptr<VideoPlayerPauseController> pauseController_ =
      std::make_shared<VideoPlayerPauseController>();
  std::int64_t videoGeneration_ = 0;
  platform::SerialQueue taskQueue_;
  std::optional<platform::Completion<void>> hideFuture_;
  std::optional<platform::Completion<void>> closeFuture_;
  bool wasLoggedIn_ = false;
  bool unauthorizedDialogShowing_ = false;
  bool hasShownOnce_ = false;
  std::optional<quint64> unauthorizedHandler_;
  // The sign-in pages open now, each done when it is left.
  std::vector<platform::Completion<void>> openLogins_;
  bool disposed_ = false;

  QStackedLayout* pages_ = nullptr;
  QWidget* home_ = nullptr;
  PlayerWindowTitleBar* titleBar_ = nullptr;
  QStackedLayout* content_ = nullptr;
  QWidget* emptyState_ = nullptr;
  QWidget* page_ = nullptr;
  QString pageKey_;

  // Last member: its tokens end before anything else of the screen.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
