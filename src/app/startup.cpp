#include "app/startup.h"

#include <QDebug>
#include <QRectF>

#include "app/app_context.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/shell/unauthorized_prompt.h"
#include "app/features/shell/zelk_desktop_app.h"
#include "app/services/api/api_service.h"
#include "app/services/encryption/encryption_service.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/services/windows/player_window_service.h"
#include "app/theme/theme_metrics.h"
#include "app/utils/player_window_geometry.h"
#include "app/utils/safe_error.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_controller.h"

namespace vorn {

namespace {

const QString kAppName = QString::fromUtf8(ZelkDesktopApp::kAppName);

// The log is best effort: it reports its own failure once on standard error,
// and the window starts without it.
QCoro::Task<void> startupLineWrittenOrNot(QCoro::Task<void> line) {
  try {
    co_await std::move(line);
  } catch (...) {
  }
}

// The fields of the stage lines: the window id and the role once known.
class StageLogger {
 public:
  explicit StageLogger(DiagnosticLogService& log) : log_(log) {}

  void setWindowId(int windowId) { windowId_ = QString::number(windowId); }
  void setRole(WindowRole role) {
    role_ = role == WindowRole::player ? QStringLiteral("player") : QStringLiteral("main");
  }

  // Waits until the line is written, so the stages keep their order; a line
  // that cannot be written does not stop the start-up.
  QCoro::Task<void> stage(QString stage) const {
    LogFields fields = LogFields::object();
    fields["stage"] = stage.toStdString();
    if (windowId_) fields["windowId"] = windowId_->toStdString();
    if (role_) fields["role"] = role_->toStdString();
    QCoro::Task<void> line = log_.info(QStringLiteral("启动阶段：") + stage, std::move(fields));
    co_await startupLineWrittenOrNot(std::move(line));
  }

 private:
  DiagnosticLogService& log_;
  std::optional<QString> windowId_;
  std::optional<QString> role_;
};

LogFields stageOnly(const char* stage) {
  LogFields fields = LogFields::object();
  fields["stage"] = stage;
  return fields;
}

void installErrorHooks(AppContext& context) {
  context.engine()->setUncaughtErrorHandler(
      [window = QPointer<AppContext>(&context)](std::exception_ptr error, const QString& where) {
        if (window) window->reportUncaughtError(error, where, true);
      });
}

void applyMainWindowOptions(platform::WindowController& window) {
  window.setTitle(kAppName);
  window.setSize(QSize(metrics::kMainWindowWidth, metrics::kMainWindowHeight));
  window.setMinimumSize(QSize(metrics::kMainWindowMinimumWidth, metrics::kMainWindowMinimumHeight));
  window.center();
  window.setTitleBarHidden(true);
  window.setPreventClose(true);
}

// The primary display's work area (its whole area when it gives none).
QSizeF playerWindowArea(const ShellPlatform& platform) {
  const std::optional<platform::DisplayInfo> display =
      platform.primaryDisplay ? platform.primaryDisplay() : std::nullopt;
  if (!display) return PlayerWindowGeometry::kPreferredInitialSize;
  const QRect area = display->workArea.isValid() ? display->workArea : display->geometry;
  return QSizeF(area.size());
}

void applyPlayerWindowOptions(platform::WindowController& window, const QSizeF& area) {
  window.setTitle(kAppName);
  window.setSize(PlayerWindowGeometry::initialSize(area).toSize());
  window.setMinimumSize(PlayerWindowGeometry::minimumSize(area).toSize());
  window.center();
  window.setTitleBarHidden(true);
}

QCoro::Task<void> runMainBranch(QPointer<AppContext> context, StartupOptions options) {
  if (auto* window = context->engine()->windowController()) applyMainWindowOptions(*window);
  try {
    co_await context->api().init();
    if (!context) co_return;
    co_await context->auth().init();
  } catch (...) {
    if (!context) co_return;
    const std::exception_ptr error = std::current_exception();
    context->shell().startupFailed = true;
    context->shell().startupError = safeErrorMessage(error, SafeErrorKind::configuration);
    qDebug().noquote() << QStringLiteral("API 初始化失败，错误码 ") +
                              safeErrorCode(error, SafeErrorKind::configuration);
  }
  if (!context) co_return;
  AppContext* self = context.data();
  context->api().onUnauthorized().set([self] { return runMainWindowUnauthorized(*self); });
  ShellServices services = options.services ? options.services(*context) : ShellServices{};
  auto* root = new ZelkDesktopApp(*context, std::move(options.platform), std::move(services));
  context->engine()->setRootWidget(root);
}

QCoro::Task<void> runPlayerBranch(QPointer<AppContext> context, StartupOptions options,
                                  const StageLogger& logger) {
  co_await logger.stage(QStringLiteral("player_branch_entered"));
  if (!context) co_return;
  if (auto* window = context->engine()->windowController()) {
    applyPlayerWindowOptions(*window, playerWindowArea(options.platform));
  }
  co_await logger.stage(QStringLiteral("player_window_ready_to_show"));
  if (!context) co_return;
  co_await logger.stage(QStringLiteral("player_api_auth_init_started"));
  if (!context) co_return;
  bool initialised = true;
  try {
    co_await context->api().init();
    if (!context) co_return;
    co_await context->auth().init();
  } catch (...) {
    initialised = false;
  }
  if (!context) co_return;
  if (initialised) {
    co_await logger.stage(QStringLiteral("player_api_auth_init_completed"));
  } else {
    co_await logger.stage(QStringLiteral("player_api_auth_init_failed"));
    qDebug().noquote() << QStringLiteral("播放窗口 API 初始化失败，错误码 CFG-001");
  }
  if (!context) co_return;
  Json video = PlayerWindowService::decodeVideo(context->launchText()).value_or(Json::object());
  co_await logger.stage(QStringLiteral("player_video_decoded"));
  if (!context) co_return;
  co_await logger.stage(QStringLiteral("player_run_app_started"));
  if (!context) co_return;
  platform::Engine* engine = context->engine();
  engine->setRootWidget(new PlayerWindowApp(*context, std::move(video), kAppName,
                                            options.platform.adjustPlayerWindow));
}

}  // namespace

AppContext* startApplication(platform::Engine* engine, StartupOptions options) {
  auto* context = new AppContext(engine);
  context->forget(runStartup(context, std::move(options)), QStringLiteral("start-up"));
  return context;
}

QCoro::Task<void> runStartup(QPointer<AppContext> context, StartupOptions options) {
  DiagnosticLogService& log = context->diagnosticLog();
  StageLogger logger(log);
  QCoro::Task<void> initialising = log.init();
  co_await startupLineWrittenOrNot(std::move(initialising));
  if (!context) co_return;
  co_await logger.stage(QStringLiteral("log_ready"));
  if (!context) co_return;
  installErrorHooks(*context);
  // The media layer loads its engine on first use; nothing to wait for here.
  co_await logger.stage(QStringLiteral("media_layer_ready"));
  if (!context) co_return;
  co_await logger.stage(QStringLiteral("window_platform_ready"));
  if (!context) co_return;
  logger.setWindowId(context->windowId());
  co_await logger.stage(QStringLiteral("window_controller_ready"));
  if (!context) co_return;
  const bool playerWindow = context->isPlayerWindow();
  logger.setRole(context->role());
  co_await logger.stage(QStringLiteral("window_role_detected"));
  if (!context) co_return;
  // The preferences took their mode from the role when they were made.
  context->encryption().setPlayerWindowMode(playerWindow);
  if (playerWindow) {
    co_await runPlayerBranch(context, std::move(options), logger);
    co_return;
  }
  std::exception_ptr repairFailure;
  try {
    co_await context->preferences().repairCorruptedStore();
  } catch (...) {
    repairFailure = std::current_exception();
  }
  if (!context) co_return;
  if (repairFailure) {
    // Only the stage: the window's id and role are not part of this line.
    QCoro::Task<void> line = log.error(QStringLiteral("启动阶段：本地偏好恢复检查失败"),
                                       repairFailure, std::nullopt,
                                       stageOnly("preferences_recovery_failed"));
    co_await startupLineWrittenOrNot(std::move(line));
  } else {
    co_await logger.stage(QStringLiteral("preferences_recovery_checked"));
  }
  if (!context) co_return;
  co_await runMainBranch(context, std::move(options));
}

}  // namespace vorn
