#include "app/features/shell/unauthorized_prompt.h"

#include <QPointer>
#include <memory>

#include "app/app_context.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/message_dialog.h"
#include "app/ui/modal_overlay.h"
#include "platform/core/json.h"

namespace vorn {

namespace {

LogFields flagField(const char* name, bool value) {
  LogFields fields = LogFields::object();
  fields[name] = value;
  return fields;
}

LogFields contextUnavailable() {
  LogFields fields = LogFields::object();
  fields["reason"] = "contextUnavailable";
  fields["dialogShown"] = false;
  return fields;
}

}  // namespace

MessageDialogContent sessionEndedDialogSpec() {
  return MessageDialogContent{
      QStringLiteral("unauthorizedDialog"),
      QStringLiteral("登录状态已失效"),
      QStringLiteral("本地登录信息已清理，请重新登录后继续使用。"),
      {{QStringLiteral("知道了"), QStringLiteral("unauthorizedDismiss"), false},
       {QStringLiteral("重新登录"), QStringLiteral("unauthorizedRelogin"), true}},
      false};
}

QCoro::Task<std::optional<int>> showSessionEndedDialog(QWidget* host, const ThemeController& theme,
                                                       AuthService* auth) {
  if (!host) co_return std::nullopt;
  const MessageDialogContent content = sessionEndedDialogSpec();
  auto pressed = std::make_shared<std::optional<int>>();
  auto* overlay = new ModalOverlay(host, theme, content.barrierDismissible, metrics::kDialogMaxWidth);
  overlay->setObjectName(content.objectName);
  buildMessageCard(*overlay, theme.theme(), content, [pressed](int index) { *pressed = index; });
  if (auth) {
    QObject::connect(auth, &AuthService::authStateVersionChanged, overlay, [auth, overlay] {
      if (auth->isLoggedIn()) overlay->dismiss();
    });
  }
  overlay->open();
  co_await overlay->closed();
  co_return *pressed;
}

QCoro::Task<void> runMainWindowUnauthorized(AppContext& contextRef) {
  const QPointer<AppContext> context(&contextRef);
  AuthService& auth = context->auth();
  auth.diagnostic(QStringLiteral("主窗口未授权回调开始"),
                  flagField("loggedInBefore", auth.isLoggedIn()), true);
  co_await auth.reloadFromStorage();
  if (!context) co_return;
  if (context->auth().isLoggedIn()) {
    context->auth().diagnostic(QStringLiteral("主窗口reload后恢复凭据"),
                               flagField("dialogShown", false));
    co_return;
  }
  const DialogHost host = context->shell().dialogHost;
  if (!host.isMounted()) {
    context->auth().diagnostic(QStringLiteral("主窗口未授权对话框未显示"), contextUnavailable(),
                               true);
    co_return;
  }
  context->auth().diagnostic(QStringLiteral("主窗口显示未授权对话框"),
                             flagField("dialogShown", true), true);
  const std::optional<int> pressed =
      co_await showSessionEndedDialog(host.widget, *host.theme, &context->auth());
  if (!context || pressed != kSessionEndedRelogin) co_return;
  const OperationSlot::Operation openLogin = context->shell().activeLoginOpener.get();
  if (openLogin) co_await openLogin();
}

}  // namespace vorn
