#include "app/features/shell/window_exit_coordinator.h"

#include <QDebug>

#include "app/app_context.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/window_close_preference_service.h"
#include "app/services/windows/player_window_service.h"
#include "app/utils/ignore_failure.h"
#include "app/utils/print_failure.h"
#include "platform/async/delay.h"
#include "platform/async/fire_and_forget.h"
#include "platform/async/with_timeout.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_controller.h"

namespace vorn {

namespace {

const QString kCloseMethod = QStringLiteral("_closeAfterSync");
const char* const kHotkeyPressed = "hotkeyPressed";

QCoro::Task<void> removeTrayStep(std::function<void()> removeTray) {
  if (removeTray) removeTray();
  co_return;
}

QCoro::Task<void> runOrNothing(const std::function<QCoro::Task<void>()>& operation) {
  if (operation) co_await operation();
}

QCoro::Task<void> lastRecordWrittenOrNot(QCoro::Task<void> record) {
  try {
    co_await std::move(record);
  } catch (...) {
  }
}

// The failure of a step, the time-out included; none when it worked.
struct StepOutcome {
  std::exception_ptr failure;
};

// Each limited step of hiding and exiting: waits for the work at most
// `limit` and gives the failure instead of raising it.
QCoro::Task<StepOutcome> limited(QCoro::Task<void> work, std::chrono::milliseconds limit,
                                        QString what) {
  try {
    co_await platform::withTimeout(std::move(work), limit,
                                   what + QStringLiteral(" timed out after ") +
                                       QString::number(limit.count()) + QStringLiteral(" ms"));
  } catch (...) {
    co_return StepOutcome{std::current_exception()};
  }
  co_return StepOutcome{};
}

}  // namespace

WindowExitCoordinator::WindowExitCoordinator(AppContext& context, Dependencies dependencies,
                                             QObject* parent)
    : QObject(parent), context_(context), dependencies_(std::move(dependencies)) {}

WindowExitCoordinator::~WindowExitCoordinator() = default;

bool WindowExitCoordinator::mounted() const {
  return !dependencies_.mounted || dependencies_.mounted();
}

QCoro::Task<void> WindowExitCoordinator::writeExitRecord(const QString& method,
                                                         const QString& stage,
                                                         std::exception_ptr error,
                                                         std::optional<QString> menuKey) const {
  LogFields state = LogFields::object();
  state["mounted"] = mounted();
  state["isClosing"] = closing_;
  state["isHandlingWindowClose"] = handlingClose_;
  state["isBossKeyHidden"] = bossKeyHidden_;
  state["isTogglingBossKey"] = togglingBossKey_;
  if (menuKey) state["menuKey"] = menuKey->toStdString();
  LogFields fields = LogFields::object();
  fields["sessionId"] = "boss-key-window-exit";
  fields["runId"] = "pre-fix";
  fields["windowId"] = context_.windowId();
  fields["method"] = method.toStdString();
  fields["stage"] = stage.toStdString();
  fields["state"] = std::move(state);
  const QString message = QStringLiteral("老板键窗口退出诊断：") + stage;
  DiagnosticLogService& log = context_.diagnosticLog();
  if (!error) return log.info(message, std::move(fields));
  fields["errorType"] = failureTypeName(error).toStdString();
  return log.error(message, nullptr, std::nullopt, std::move(fields));
}

void WindowExitCoordinator::record(const QString& stage, std::exception_ptr error) {
  // The log reports its own failures once; a record never holds up the exit.
  platform::fireAndForget(writeExitRecord(kCloseMethod, stage, error),
                          QStringLiteral("window exit record"), &ignoreFailure);
}

void WindowExitCoordinator::requestWindowClose() {
  if (handlingClose_ || closing_) return;
  handlingClose_ = true;
  context_.forget(handleWindowClose(), QStringLiteral("window close"));
}

QCoro::Task<void> WindowExitCoordinator::handleWindowClose() {
  const platform::AliveToken alive = lifetime_.token();
  try {
    const std::optional<WindowClosePreference> stored =
        co_await platform::whileAlive(alive, context_.windowClosePreference().load());
    if (!stored) co_return;
    if (*stored == WindowClosePreference::minimizeToTray) {
      co_await minimizeToTrayOrTaskbar();
      co_return;
    }
    if (*stored == WindowClosePreference::exitApplication) {
      co_await closeAfterSync();
      co_return;
    }
    std::optional<WindowCloseDialogResult> choice;
    if (dependencies_.showCloseDialog) {
      const auto shown = co_await platform::whileAlive(alive, dependencies_.showCloseDialog());
      if (!shown) co_return;
      choice = *shown;
    }
    if (!choice) {
      handlingClose_ = false;
      co_return;
    }
    if (choice->remember) {
      const bool saved = co_await platform::whileAlive(
          alive, context_.windowClosePreference().save(
                     choice->action == WindowCloseAction::minimizeToTray
                         ? WindowClosePreference::minimizeToTray
                         : WindowClosePreference::exitApplication));
      if (!saved) co_return;
    }
    if (choice->action == WindowCloseAction::minimizeToTray) {
      co_await minimizeToTrayOrTaskbar();
    } else {
      co_await closeAfterSync();
    }
  } catch (...) {
    if (!alive.alive()) co_return;
    printFailure(QStringLiteral("处理窗口关闭请求失败: "), std::current_exception());
    handlingClose_ = false;
  }
}

bool WindowExitCoordinator::trayAvailable() const {
  return !dependencies_.trayAvailable || dependencies_.trayAvailable();
}

QCoro::Task<void> WindowExitCoordinator::minimizeToTrayOrTaskbar() {
  if (trayAvailable()) {
    co_await hideWindowAfterStoppingPlayback();
    co_return;
  }
  if (auto* window = context_.engine()->windowController()) window->minimize();
  handlingClose_ = false;
}

QCoro::Task<void> WindowExitCoordinator::hideWindowAfterStoppingPlayback() {
  const platform::AliveToken alive = lifetime_.token();
  const ExitLimits limits = dependencies_.limits;
  std::exception_ptr failure =
      (co_await limited(runOrNothing(dependencies_.syncCurrentPlayback), limits.mainPlaybackSync,
                        QStringLiteral("main window playback save")))
          .failure;
  if (!alive.alive()) co_return;
  if (failure) printFailure(QStringLiteral("保存主窗口播放状态失败，继续隐藏窗口: "), failure);
  failure = (co_await limited(context_.playerWindows().hideAndStop(), limits.playerStop,
                              QStringLiteral("player window stop")))
                .failure;
  if (!alive.alive()) co_return;
  if (failure) printFailure(QStringLiteral("停止播放失败，继续隐藏窗口: "), failure);
  co_await platform::delay(limits.hideDelay);
  if (!alive.alive()) co_return;
  try {
    if (auto* window = context_.engine()->windowController()) window->hide();
  } catch (...) {
    handlingClose_ = false;
    throw;
  }
  handlingClose_ = false;
}

QCoro::Task<void> WindowExitCoordinator::closeAfterSync() {
  const platform::AliveToken alive = lifetime_.token();
  record(QStringLiteral("entry"));
  if (closing_) {
    record(QStringLiteral("ignored_already_closing"));
    co_return;
  }
  const ExitLimits limits = dependencies_.limits;
  try {
    closing_ = true;
    record(QStringLiteral("closing_started"));

    record(QStringLiteral("main_playback_sync_before"));
    std::exception_ptr failure =
        (co_await limited(runOrNothing(dependencies_.syncCurrentPlayback),
                          limits.mainPlaybackSync, QStringLiteral("main window playback sync")))
            .failure;
    if (!alive.alive()) co_return;
    if (failure) {
      record(QStringLiteral("main_playback_sync_failed"), failure);
      printFailure(QStringLiteral("主窗口播放状态同步失败，继续退出: "), failure);
    } else {
      record(QStringLiteral("main_playback_sync_after"));
    }

    record(QStringLiteral("player_close_before"));
    failure = (co_await limited(context_.playerWindows().closeAndStop(), limits.playerClose,
                                QStringLiteral("player window close")))
                  .failure;
    if (!alive.alive()) co_return;
    if (failure) {
      record(QStringLiteral("player_close_failed"), failure);
      printFailure(QStringLiteral("播放窗口关闭同步失败，继续退出: "), failure);
    } else {
      record(QStringLiteral("player_close_after"));
    }

    record(QStringLiteral("preferences_flush_before"));
    failure = (co_await limited(context_.preferences().flush(), limits.preferencesFlush,
                                QStringLiteral("preference flush")))
                  .failure;
    if (!alive.alive()) co_return;
    if (failure) {
      record(QStringLiteral("preferences_flush_failed"), failure);
      printFailure(QStringLiteral("偏好保存失败，继续退出: "), failure);
    } else {
      record(QStringLiteral("preferences_flush_after"));
    }

    record(QStringLiteral("tray_destroy_before"));
    failure = (co_await limited(removeTrayStep(dependencies_.removeTray), limits.trayDestroy,
                                QStringLiteral("tray removal")))
                  .failure;
    if (!alive.alive()) co_return;
    record(failure ? QStringLiteral("tray_destroy_failed") : QStringLiteral("tray_destroy_after"),
           failure);

    // The process ends once this line, and so every line before it, is
    // written, or could not be: a log that cannot be written never keeps the
    // program running.
    QCoro::Task<void> lastRecord =
        writeExitRecord(kCloseMethod, QStringLiteral("process_exit_before"));
    co_await lastRecordWrittenOrNot(std::move(lastRecord));
    if (!alive.alive()) co_return;
    if (!dependencies_.exitProcess) throw platform::StateError("no way to end the process");
    dependencies_.exitProcess(0);
  } catch (...) {
    if (!alive.alive()) co_return;
    const std::exception_ptr error = std::current_exception();
    record(QStringLiteral("failed"), error);
    printFailure(QStringLiteral("退出应用失败: "), error);
    closing_ = false;
    handlingClose_ = false;
    record(QStringLiteral("closing_flags_reset"));
  }
}

QCoro::Task<Json> WindowExitCoordinator::handleBossKeyCall(platform::MethodCall call) {
  if (call.method == kHotkeyPressed) co_await toggleBossKey();
  co_return Json();
}

QCoro::Task<void> WindowExitCoordinator::toggleBossKey() {
  if (togglingBossKey_) co_return;
  const platform::AliveToken alive = lifetime_.token();
  togglingBossKey_ = true;
  try {
    if (bossKeyHidden_) {
      co_await restoreBossKeyWindow();
    } else {
      QCoro::Task<bool> hiding =
          printFailureOf(context_.playerWindows().hideForBossKey(),
                         QStringLiteral("老板键隐藏播放窗口失败，继续隐藏主窗口: "), alive);
      co_await std::move(hiding);
      if (!alive.alive()) co_return;
      if (auto* window = context_.engine()->windowController()) {
        window->setSkipTaskbar(true);
        window->hide();
      }
      if (dependencies_.removeTray) dependencies_.removeTray();
      if (mounted()) bossKeyHidden_ = true;
    }
  } catch (...) {
    if (alive.alive()) togglingBossKey_ = false;
    throw;
  }
  if (alive.alive()) togglingBossKey_ = false;
}

QCoro::Task<void> WindowExitCoordinator::restoreBossKeyWindow() {
  const platform::AliveToken alive = lifetime_.token();
  if (dependencies_.createTray) dependencies_.createTray();
  if (auto* window = context_.engine()->windowController()) {
    window->setSkipTaskbar(false);
    window->show();
    window->focus();
  }
  if (mounted()) bossKeyHidden_ = false;
  QCoro::Task<bool> showing =
      printFailureOf(context_.playerWindows().show(), QStringLiteral("恢复播放窗口失败: "), alive);
  co_await std::move(showing);
}

QCoro::Task<void> WindowExitCoordinator::showAndFocusWindow() {
  if (bossKeyHidden_) {
    co_await restoreBossKeyWindow();
    co_return;
  }
  if (auto* window = context_.engine()->windowController()) {
    window->show();
    window->focus();
  }
}

}  // namespace vorn
