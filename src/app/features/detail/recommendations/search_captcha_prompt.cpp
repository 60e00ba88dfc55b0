#include "app/features/detail/recommendations/search_captcha_prompt.h"

#include <QPointer>
#include <QWidget>

#include "app/features/account/rotate_captcha_dialog.h"

namespace vorn {

namespace search_captcha_prompt {

QCoro::Task<std::optional<Json>> showSearchCaptcha(QPointer<QWidget> host,
                                                   const ThemeController* theme, ApiService* api,
                                                   RotateCaptchaModel captcha,
                                                   SearchCaptchaVerify verify) {
  if (!host) co_return std::nullopt;
  QCoro::Task<std::optional<Json>> dialog =
      showRotateCaptchaDialog(host->window(), *theme, *api, std::move(captcha), std::move(verify));
  co_return co_await std::move(dialog);
}

}  // namespace search_captcha_prompt

ActorWorksCaptchaPrompt dialogSearchCaptchaPrompt(QWidget* host, const ThemeController& theme,
                                              ApiService& api) {
  return [host = QPointer<QWidget>(host), theme = &theme, api = &api](
             RotateCaptchaModel captcha, SearchCaptchaVerify verify) {
    return search_captcha_prompt::showSearchCaptcha(host, theme, api, std::move(captcha),
                                                    std::move(verify));
  };
}

}  // namespace vorn
