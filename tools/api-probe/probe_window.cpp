#include "probe_window.h"

#include "app/config/api_config.h"
#include "app/config/build_settings.h"
#include "app/crypto/native_crypto.h"
#include "app/services/api_service.h"
#include "app/services/auth_service.h"
#include "app/services/desktop_preferences.h"
#include "app/services/diagnostic_log_service.h"
#include "app/services/encryption_service.h"
#include "app/services/token_protector.h"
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
  config_ = std::make_unique<ApiConfig>(ApiConfig::Sources::fromBuildSettings(settings));
  client_ = std::make_unique<platform::HttpClient>();
  crypto_ = std::make_unique<NativeCrypto>(settings.rsaPublicKeyPem(), settings.challengeKey());

  EncryptionService::Dependencies keys;
  keys.client = client_.get();
  keys.deviceId = [auth = auth_.get()] { return auth->getDeviceId(); };
  encryption_ = std::make_unique<EncryptionService>(*crypto_, std::move(keys));
  encryption_->setPlayerWindowMode(false);

  ApiService::Dependencies dependencies;
  dependencies.client = client_.get();
  dependencies.config = config_.get();
  dependencies.encryption = encryption_.get();
  dependencies.auth = auth_.get();
  dependencies.log = log_.get();
  dependencies.appSignature = settings.appSignature();
  api_ = std::make_unique<ApiService>(std::move(dependencies));
}

ProbeWindow::~ProbeWindow() = default;

QCoro::Task<void> ProbeWindow::start() {
  co_await log_->init();
  co_await auth_->init();
  co_await api_->init();
}

QCoro::Task<platform::HttpResponse> ProbeWindow::send(platform::RequestOptions options) {
  co_return co_await api_->httpClient().request(std::move(options));
}

}  // namespace vorn::probe
