#include "probe_window.h"

#include "app/config/build_settings.h"
#include "app/services/api/api_service.h"
#include "app/services/api/api_stack.h"
#include "app/services/session/auth_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/session/token_protector.h"
#include "platform/http/http_client.h"

namespace vorn::probe {

namespace {

constexpr int kProbeWindowId = 1;

}  // namespace

ProbeWindow::ProbeWindow(const BuildSettings& settings, const platform::StandardFolders& folders) {
  log_ = std::make_unique<DiagnosticLogService>(folders);
  protector_ = makeSystemTokenProtector(folders);
  preferences_ =
      std::make_unique<DesktopPreferences>(DesktopPreferences::storePath(folders), *log_);
  auth_ =
      std::make_unique<AuthService>(*preferences_, *protector_, *log_, folders.applicationSupport,
                                    WindowIdentity{kProbeWindowId, false});
  api_ = std::make_unique<ApiStack>(settings, *auth_, *log_);
}

ProbeWindow::~ProbeWindow() = default;

ApiService& ProbeWindow::api() const { return api_->api(); }

QCoro::Task<void> ProbeWindow::start() {
  co_await log_->init();
  co_await auth_->init();
  co_await api().init();
}

QCoro::Task<platform::HttpResponse> ProbeWindow::send(platform::RequestOptions options) {
  co_return co_await api().httpClient().request(std::move(options));
}

}  // namespace vorn::probe
