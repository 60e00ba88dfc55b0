// The player side of the window channel: how the player window answers each
// window method, its serial task queue, switches, hides, the close and the
// fitting of the window into a display's work area.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include "app/features/player_window/player_window_screen.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/session/auth_service.h"
#include "app/services/windows/player_window_service.h"
#include "app/utils/player_window_geometry.h"
#include "platform/async/fire_and_forget.h"
#include "platform/async/noted_step.h"
#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_controller.h"

namespace vorn {

using platform::AliveToken;
namespace m = window_method;

namespace {

QCoro::Task<void> playerChannelNothing() { co_return; }

QCoro::Task<void> playerChannelSwallow(QCoro::Task<void> work) {
  try {
    co_await std::move(work);
  } catch (...) {
  }
}

Json playerChannelAction(const char* action) {
  Json fields = Json::object();
  fields["action"] = action;
  return fields;
}

Json playerChannelAction(const QString& action) {
  Json fields = Json::object();
  fields["action"] = action.toStdString();
  return fields;
}

Json releaseDoneFields(qint64 elapsedMs) {
  Json fields = playerChannelAction("hide_and_stop");
  fields["elapsedMs"] = elapsedMs;
  return fields;
}

Json tokensChangedFields(const std::string& method, bool wasLoggedIn) {
  Json fields = Json::object();
  fields["method"] = method;
  fields["wasLoggedInBefore"] = wasLoggedIn;
  return fields;
}

Json tokensHandledFields(const std::string& method, bool loggedIn, bool wasLoggedIn) {
  Json fields = Json::object();
  fields["method"] = method;
  fields["loggedIn"] = loggedIn;
  fields["wasLoggedInAfter"] = wasLoggedIn;
  return fields;
}

// The work areas of the displays; the primary screen's when none is listed.
std::vector<QRectF> playerChannelWorkAreas(std::vector<platform::DisplayInfo> displays) {
  if (displays.empty()) {
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
      displays.push_back(platform::DisplayInfo{primary->name(), primary->geometry(),
                                               primary->availableGeometry(),
                                               primary->devicePixelRatio(), true});
    }
  }
  std::vector<QRectF> areas;
  for (const platform::DisplayInfo& display : displays) {
    const QRect area = display.workArea.isValid() ? display.workArea : display.geometry;
    if (area.width() > 0 && area.height() > 0) areas.emplace_back(area);
  }
  return areas;
}

}  // namespace

QCoro::Task<Json> PlayerWindowScreen::handleWindowMethod(platform::WindowMethodCall call) {
  QCoro::Task<Json> answering = answerMethod(std::move(call));
  co_return co_await std::move(answering);
}

QCoro::Task<Json> PlayerWindowScreen::answerMethod(platform::WindowMethodCall call) {
  const std::string method = call.method;
  const Json arguments = call.arguments;
  if (method == m::kAuthTokensChanged) {
    QCoro::Task<void> reloading = onAuthTokensChanged(method, arguments);
    co_await std::move(reloading);
    co_return Json();
  }
  if (method == m::kSetThemeMode) {
    if (arguments.is_object() && arguments.contains("mode") && arguments["mode"].is_string() &&
        inputs_.onThemeModeChanged) {
      inputs_.onThemeModeChanged(QString::fromStdString(arguments["mode"].get<std::string>()));
    }
    co_return Json();
  }
  if (method == m::kReloadFontSettings) {
    if (inputs_.onFontSettingsChanged) {
      QCoro::Task<void> reloading = inputs_.onFontSettingsChanged();
      co_await std::move(reloading);
    }
    co_return Json();
  }
  if (method == m::kGetVideoId) {
    co_return Json(video_ ? PlayerWindowService::videoId(*video_).toStdString() : std::string());
  }
  if (method == m::kSetVideo) {
    if (!arguments.is_object() || !arguments.contains("video") || !arguments["video"].is_object()) {
      co_return Json();
    }
    // The caller must not take the dropped video as shown.
    if (isClosing_) throw PlayerWindowService::playerWindowClosing();
    QCoro::Task<void> switching = queueSetVideo(arguments["video"]);
    co_await std::move(switching);
    co_return Json();
  }
  if (method == m::kSyncPlayback) {
    std::function<QCoro::Task<void>()> task = [this, alive = lifetime_.token()] {
      return alive ? syncPlayback() : playerChannelNothing();
    };
    QCoro::Task<void> saving = enqueue(std::move(task));
    co_await std::move(saving);
    co_return Json();
  }
  if (method == m::kHideAndStop || method == m::kBossKeyHide) {
    QCoro::Task<void> hiding = method == m::kHideAndStop ? hideAndStop() : hideForBossKey();
    co_await std::move(hiding);
    co_return Json();
  }
  if (method == m::kCloseAndStop) {
    QCoro::Task<void> closing = closeWindow();
    co_await std::move(closing);
    co_return Json();
  }
  if (method == m::kSyncWindowBounds) {
    std::function<QCoro::Task<void>()> task = [this, alive = lifetime_.token(), arguments] {
      if (alive && !isClosing_ && !isMaximized_) {
        if (const auto bounds = PlayerWindowService::decodeWindowBounds(arguments)) {
          fitWindowToWorkArea(*bounds);
        }
      }
      return playerChannelNothing();
    };
    QCoro::Task<void> fitting = enqueue(std::move(task));
    co_await std::move(fitting);
    co_return Json();
  }
  if (method == m::kWindowShow) {
    if (isClosing_) throw PlayerWindowService::playerWindowClosing();
    std::function<QCoro::Task<void>()> task = [this, alive = lifetime_.token()] {
      return alive ? showWindow() : playerChannelNothing();
    };
    QCoro::Task<void> showing = enqueue(std::move(task));
    co_await std::move(showing);
    co_return Json();
  }
  if (method == m::kWindowFocus) {
    focusWindow();
    co_return Json();
  }
  throw PlayerWindowService::playerWindowMethodNotImplemented(method);
}

// ---- serial queue ----

QCoro::Task<void> PlayerWindowScreen::enqueue(std::function<QCoro::Task<void>()> task) {
  return taskQueue_.run<void>(std::move(task));
}

QCoro::Task<void> PlayerWindowScreen::queueSetVideo(Json video) {
  if (isClosing_ || isHiding_) return playerChannelNothing();
  std::function<QCoro::Task<void>()> task = [this, alive = lifetime_.token(),
                                             video = std::move(video)] {
    return alive ? setVideo(video) : playerChannelNothing();
  };
  return enqueue(std::move(task));
}

bool PlayerWindowScreen::switchMayGoOn(std::int64_t generation) const {
  return mounted() && !isClosing_ && !isHiding_ && videoGeneration_ == generation;
}

QCoro::Task<void> PlayerWindowScreen::setVideo(Json video) {
  const AliveToken alive = lifetime_.token();
  if (isClosing_ || isHiding_) co_return;
  const QString id = PlayerWindowService::videoId(video);
  if (!id.isEmpty() && video_ && id == PlayerWindowService::videoId(*video_)) co_return;
  const std::int64_t generation = ++videoGeneration_;
  const auto logSaveFailure = [this](std::exception_ptr error) {
    logError(QStringLiteral("切换影片前保存播放状态失败，继续切换"), error);
  };
  QCoro::Task<bool> saving = platform::noteFailureOf(syncPlayback(), alive, logSaveFailure);
  co_await std::move(saving);
  if (!alive) co_return;
  QCoro::Task<void> exiting = exitFullscreenForCleanup(QStringLiteral("set_video"));
  co_await std::move(exiting);
  if (!alive || !switchMayGoOn(generation)) co_return;
  video_.reset();
  isLoadingVideo_ = true;
  rebuild();
  QCoro::Task<void> frame = endOfFrame();
  co_await std::move(frame);
  if (!alive) co_return;
  if (services_.waitForPlayersDisposed) {
    // A failure ends the switch here: the window stays loading.
    QCoro::Task<void> disposing = services_.waitForPlayersDisposed();
    co_await std::move(disposing);
  }
  if (!alive || !switchMayGoOn(generation)) co_return;
  video_ = std::move(video);
  isLoadingVideo_ = false;
  rebuild();
  QCoro::Task<void> mountedFrame = endOfFrame();
  co_await std::move(mountedFrame);
}

// ---- saves and clean-up ----

QCoro::Task<void> PlayerWindowScreen::syncPlayback() {
  if (!services_.syncCurrentPlayback) co_return;
  QCoro::Task<void> saving = services_.syncCurrentPlayback();
  co_await std::move(saving);
}

QCoro::Task<void> PlayerWindowScreen::syncPlaybackForExit(QString action) {
  const AliveToken alive = lifetime_.token();
  const auto logSaveFailure = [this, action](std::exception_ptr error) {
    logError(QStringLiteral("播放窗口退出时保存播放状态失败，继续退出"), error,
             playerChannelAction(action));
  };
  QCoro::Task<bool> saving = platform::noteFailureOf(syncPlayback(), alive, logSaveFailure);
  co_await std::move(saving);
}

QCoro::Task<void> PlayerWindowScreen::exitFullscreenForCleanup(QString action) {
  if (!inputs_.onExitFullscreen) co_return;
  const AliveToken alive = lifetime_.token();
  const auto logExitFailure = [this, action](std::exception_ptr error) {
    logError(QStringLiteral("播放窗口退出全屏失败，继续释放资源"), error,
             playerChannelAction(action));
  };
  QCoro::Task<bool> exiting =
      platform::noteFailureOf(inputs_.onExitFullscreen(), alive, logExitFailure);
  co_await std::move(exiting);
}

QCoro::Task<void> PlayerWindowScreen::releaseVideoResources() {
  const AliveToken alive = lifetime_.token();
  QElapsedTimer elapsed;
  elapsed.start();
  logInfo(QStringLiteral("播放窗口开始释放视频资源"), playerChannelAction("hide_and_stop"));
  QCoro::Task<void> exiting = exitFullscreenForCleanup(QStringLiteral("hide_and_stop"));
  co_await std::move(exiting);
  if (!alive) co_return;
  if (mounted()) {
    video_.reset();
    isLoadingVideo_ = false;
    rebuild();
    QCoro::Task<void> frame = endOfFrame();
    co_await std::move(frame);
    if (!alive) co_return;
  }
  logInfo(QStringLiteral("播放窗口视频子树已卸载"), playerChannelAction("hide_and_stop"));
  if (services_.waitForPlayersDisposed) {
    QCoro::Task<void> disposing = services_.waitForPlayersDisposed();
    co_await std::move(disposing);
    if (!alive) co_return;
  }
  logInfo(QStringLiteral("播放窗口视频资源释放完成"), releaseDoneFields(elapsed.elapsed()));
}

// ---- hides ----

QCoro::Task<void> PlayerWindowScreen::hideAndStop() { return startHide(false); }

QCoro::Task<void> PlayerWindowScreen::hideForBossKey() { return startHide(true); }

QCoro::Task<void> PlayerWindowScreen::startHide(bool forBossKey) {
  if (closeFuture_) return awaitDone(*closeFuture_);
  if (hideFuture_) return awaitDone(*hideFuture_);
  isHiding_ = true;
  // The boss key keeps the page: a running switch stops on the flag only.
  if (!forBossKey) ++videoGeneration_;
  platform::Completion<void> done;
  hideFuture_ = done;
  std::function<QCoro::Task<void>()> body = [this, alive = lifetime_.token(), forBossKey,
                                             done]() mutable {
    if (!alive) {
      done.complete();
      return playerChannelNothing();
    }
    return hideBody(forBossKey, done);
  };
  platform::fireAndForget(enqueue(std::move(body)), QStringLiteral("player window hide"));
  return awaitDone(done);
}

QCoro::Task<void> PlayerWindowScreen::hideBody(bool forBossKey, platform::Completion<void> done) {
  const AliveToken alive = lifetime_.token();
  std::exception_ptr failure;
  QCoro::Task<void> saving =
      syncPlaybackForExit(forBossKey ? QStringLiteral("boss_key_hide") : QStringLiteral("hide_and_stop"));
  co_await std::move(saving);
  if (alive) {
    try {
      if (forBossKey) {
        QCoro::Task<void> pausing = pauseController_->setPaused(true);
        co_await std::move(pausing);
      } else {
        const auto logReleaseFailure = [this](std::exception_ptr error) {
          logError(QStringLiteral("播放窗口视频资源释放异常，继续隐藏或关闭"), error,
                   playerChannelAction("hide_and_stop"));
        };
        QCoro::Task<bool> releasing =
            platform::noteFailureOf(releaseVideoResources(), alive, logReleaseFailure);
        co_await std::move(releasing);
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (alive) {
    try {
      if (auto* controller = window()) controller->hide();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
    isHiding_ = false;
    hideFuture_.reset();
  }
  if (failure) {
    done.fail(failure);
  } else {
    done.complete();
  }
}

// ---- close ----

void PlayerWindowScreen::closeWindowFromUi() {
  QCoro::Task<void> closing = closeWindow();
  platform::fireAndForget(playerChannelSwallow(std::move(closing)),
                          QStringLiteral("player window close"));
}

QCoro::Task<void> PlayerWindowScreen::closeWindow() {
  if (closeFuture_) return awaitDone(*closeFuture_);
  isClosing_ = true;
  ++videoGeneration_;
  platform::Completion<void> done;
  closeFuture_ = done;
  platform::fireAndForget(closeSequence(done), QStringLiteral("player window close"));
  return awaitDone(done);
}

QCoro::Task<void> PlayerWindowScreen::closeSequence(platform::Completion<void> done) {
  const AliveToken alive = lifetime_.token();
  const QPointer<platform::WindowController> controller = window();
  std::exception_ptr failure;
  // Pause and hide together.
  QCoro::Task<void> pausing = pauseController_->setPaused(true);
  try {
    if (controller) controller->hide();
  } catch (...) {
    failure = std::current_exception();
  }
  try {
    co_await std::move(pausing);
  } catch (...) {
    if (!failure) failure = std::current_exception();
  }
  if (alive) {
    QCoro::Task<void> saving = syncPlaybackForExit(QStringLiteral("close"));
    co_await std::move(saving);
  }
  if (alive) {
    bool ending = false;
    try {
      logInfo(QStringLiteral("播放窗口开始关闭原生窗口"));
      if (controller) {
        controller->setSkipTaskbar(true);
        controller->setPreventClose(false);
        // The reply goes out before the window and its engine end.
        QTimer::singleShot(0, controller, [controller] {
          if (controller) controller->destroy();
        });
        ending = true;
      }
    } catch (...) {
      if (!failure) failure = std::current_exception();
      logError(QStringLiteral("播放窗口关闭失败"), std::current_exception());
    }
    // A window that ends on the next turn still answers as closing until then.
    if (!ending) {
      isClosing_ = false;
      closeFuture_.reset();
    }
  }
  if (failure) {
    done.fail(failure);
  } else {
    done.complete();
  }
}

// ---- show, focus and fitting ----

QCoro::Task<void> PlayerWindowScreen::showWindow() {
  // A close began after the call arrived: the window will not be shown.
  if (isClosing_) throw PlayerWindowService::playerWindowClosing();
  auto* controller = window();
  if (!controller) co_return;
  const std::optional<QRectF> target =
      hasShownOnce_ ? std::nullopt
                    : PlayerWindowService::decodeWindowBounds(services_.engine->launchText());
  fitWindowToWorkArea(target);
  if (isClosing_) co_return;
  hasShownOnce_ = true;
  controller->setSkipTaskbar(false);
  if (!isClosing_) controller->show();
  if (isClosing_) {
    controller->hide();
    co_return;
  }
  if (pauseController_->isPaused()) {
    QCoro::Task<void> resuming = pauseController_->setPaused(false);
    co_await std::move(resuming);
  }
}

void PlayerWindowScreen::focusWindow() {
  if (isClosing_) return;
  if (auto* controller = window()) controller->focus();
}

void PlayerWindowScreen::fitWindowToWorkArea(std::optional<QRectF> target) {
  auto* controller = window();
  if (!controller || controller->isFullScreen() || controller->isMaximized()) return;
  const QRectF current(controller->bounds());
  const QRectF wanted = target.value_or(current);
  const std::vector<QRectF> areas = playerChannelWorkAreas(
      services_.displays ? services_.displays() : platform::displays());
  if (areas.empty()) return;
  const QRectF area = PlayerWindowGeometry::selectWorkArea(wanted, areas);
  controller->setMinimumSize(PlayerWindowGeometry::minimumSize(area.size()).toSize());
  const QRectF fitted = PlayerWindowGeometry::fitBounds(wanted, area);
  if (fitted.toRect() != current.toRect()) controller->setBounds(fitted.toRect());
}

// ---- session ----

QCoro::Task<void> PlayerWindowScreen::onAuthTokensChanged(std::string method, Json arguments) {
  const AliveToken alive = lifetime_.token();
  diagnostic(QStringLiteral("播放窗口收到认证状态IPC"), tokensChangedFields(method, wasLoggedIn_));
  if (!services_.auth) co_return;
  // The tokens in the arguments are not used: the store holds them.
  const bool synced = arguments.is_object() && arguments.contains("accessToken") &&
                      arguments.contains("refreshToken");
  QCoro::Task<void> reloading =
      synced ? services_.auth->applySyncedTokens() : services_.auth->reloadFromStorage();
  co_await std::move(reloading);
  if (!alive) co_return;
  const bool loggedIn = hasAccessToken();
  if (loggedIn) wasLoggedIn_ = true;
  diagnostic(QStringLiteral("播放窗口认证状态IPC处理完成"),
             tokensHandledFields(method, loggedIn, wasLoggedIn_));
}

}  // namespace vorn
