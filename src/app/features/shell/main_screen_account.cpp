// The account area: sign-in dialog, sign-out, the theme switch, the settings
// dialog and cache clearing.
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/features/account/login_screen.h"
#include "app/features/account/sign_out.h"
#include "app/features/shell/main_screen.h"
#include "app/services/cache/cache_service.h"
#include "app/services/session/auth_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/theme/theme_controller.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/message_dialog.h"
#include "app/ui/modal_overlay.h"
#include "app/features/settings/theme_settings_dialog.h"
#include "platform/async/alive_token.h"
#include "platform/async/with_timeout.h"

namespace vorn {

QCoro::Task<void> MainScreen::openLoginPage() {
  auto* overlay = new ModalOverlay(this, theme_, true, metrics::kLoginPanelWidth);
  overlay->setObjectName(QStringLiteral("loginDialog"));
  const QPointer<QWidget> dialog(overlay);
  LoginPanelInputs inputs;
  inputs.appName = inputs_.appName;
  inputs.onLoginSuccess = [this, dialog, alive = lifetime_.token()]() -> QCoro::Task<void> {
    if (!alive.alive()) return []() -> QCoro::Task<void> { co_return; }();
    return onLoginSuccess(dialog);
  };
  inputs.onClose = [dialog] {
    if (auto* overlay = qobject_cast<ModalOverlay*>(dialog.data())) overlay->dismiss();
  };
  QWidget* panel = settings_.createLoginPanel
                       ? settings_.createLoginPanel(std::move(inputs), overlay->card())
                       : createLoginScreen(context_, theme_,
                                           {inputs.appName, std::move(inputs.onLoginSuccess),
                                            std::move(inputs.onClose)},
                                           overlay->card());
  panel->setFixedSize(metrics::kLoginPanelWidth, metrics::kLoginPanelHeight);
  auto* layout = new QVBoxLayout(overlay->card());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(panel);
  overlay->open();
  co_await overlay->closed();
}

QCoro::Task<void> MainScreen::onLoginSuccess(QPointer<QWidget> dialog) {
  const platform::AliveToken alive = lifetime_.token();
  CloudSyncService& sync = context_.cloudSync();
  AuthService& auth = context_.auth();
  const std::chrono::milliseconds limit = settings_.limits.signInHistorySync;
  co_await loadUserState();
  if (!alive.alive()) co_return;
  try {
    auto syncing = platform::withTimeout(sync.syncWatchHistory(auth.currentSession()), limit,
                                         QStringLiteral("history sync after sign-in"));
    co_await std::move(syncing);
  } catch (...) {
  }
  if (!alive.alive()) co_return;
  co_await waitAndShowResumePrompt();
  if (auto* overlay = qobject_cast<ModalOverlay*>(dialog.data())) overlay->dismiss();
}

QCoro::Task<void> MainScreen::handleLogout() {
  const platform::AliveToken alive = lifetime_.token();
  AuthService& auth = context_.auth();
  MessageDialogContent dialogMessage;
  dialogMessage.objectName = QStringLiteral("logoutDialog");
  dialogMessage.title = QStringLiteral("确认退出");
  dialogMessage.text = QStringLiteral("确定要退出登录吗？");
  dialogMessage.buttons = {{QStringLiteral("取消"), QStringLiteral("logoutCancel")},
                           {QStringLiteral("退出"), QStringLiteral("logoutConfirm"), true, true}};
  dialogMessage.barrierDismissible = true;
  auto asking = showMessageDialog(this, theme_, std::move(dialogMessage));
  const std::optional<int> answer = co_await std::move(asking);
  if (!alive.alive() || answer != 1) co_return;
  const bool signedOut =
      co_await signOut(auth, alive, [this](const QString& text) { showSnackBar(text); });
  if (!signedOut) co_return;
  context_.forget(loadUserState(), QStringLiteral("user state"));
  showSnackBar(QStringLiteral("已退出登录"));
}

QCoro::Task<void> MainScreen::toggleQuickTheme() {
  if (!inputs_.onThemeModeChanged) co_return;
  const ThemeMode next = theme_.theme().dark ? ThemeMode::light : ThemeMode::dark;
  auto applying = inputs_.onThemeModeChanged(next);
  co_await std::move(applying);
}

QCoro::Task<void> MainScreen::showSettings(QWidget* host) {
  if (!host) co_return;
  auto* overlay = new ModalOverlay(host, theme_, true, metrics::kSettingsDialogWidth + 48);
  overlay->setObjectName(QStringLiteral("themeSettingsDialog"));
  const QPointer<QWidget> dialog(overlay);
  ThemeSettingsDialog::Inputs inputs;
  inputs.initialMode = theme_.mode();
  inputs.clearCache = [this, dialog, alive = lifetime_.token()]() -> QCoro::Task<void> {
    if (!alive.alive() || !dialog) return []() -> QCoro::Task<void> { co_return; }();
    return clearCache(dialog);
  };
  inputs.select = [this, dialog](ThemeMode mode) { return selectThemeMode(mode, dialog); };
  auto* content = new ThemeSettingsDialog(std::move(inputs), theme_, overlay->card());
  auto* layout = new QVBoxLayout(overlay->card());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  // Once busy, only the chosen mode or a click beside it ends the dialog.
  overlay->setEscapeAllowed([content] { return !content->isBusy(); }, false);
  connect(content, &ThemeSettingsDialog::closeRequested, overlay, &ModalOverlay::dismiss);
  overlay->open();
  co_await overlay->closed();
}

QCoro::Task<void> MainScreen::selectThemeMode(ThemeMode mode, QPointer<QWidget> dialog) {
  if (!inputs_.onThemeModeChanged) co_return;
  auto applying = inputs_.onThemeModeChanged(mode);
  co_await std::move(applying);
  if (auto* overlay = qobject_cast<ModalOverlay*>(dialog.data())) overlay->dismiss();
}

QCoro::Task<void> MainScreen::clearCache(QWidget* host) {
  const platform::AliveToken alive = lifetime_.token();
  CacheService& cache = context_.cache();
  MessageDialogContent dialogMessage;
  dialogMessage.objectName = QStringLiteral("clearCacheDialog");
  dialogMessage.title = QStringLiteral("清理缓存");
  dialogMessage.text = QStringLiteral(
      "将清理图片缓存和更新临时文件，不会删除登录信息、主题、线路、收藏、历史或播放记忆。是否继续"
      "？");
  dialogMessage.buttons = {{QStringLiteral("取消"), QStringLiteral("clearCacheCancel")},
                           {QStringLiteral("清理"), QStringLiteral("clearCacheConfirm"), true}};
  dialogMessage.barrierDismissible = true;
  auto asking = showMessageDialog(host ? host : this, theme_, std::move(dialogMessage));
  const std::optional<int> answer = co_await std::move(asking);
  if (!alive.alive() || answer != 1) co_return;
  auto clearing = cache.clear();
  const CacheClearResult result = co_await std::move(clearing);
  if (!alive.alive()) co_return;
  showSnackBar(result.imageCacheCleared || result.updateCacheCleared
                   ? QStringLiteral("缓存清理完成")
                   : QStringLiteral("缓存清理未完成，请稍后重试"));
}

}  // namespace vorn
