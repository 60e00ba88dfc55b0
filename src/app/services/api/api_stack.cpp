#include "app/services/api/api_stack.h"

#include <utility>

#include "app/config/api_config.h"
#include "app/config/build_settings.h"
#include "app/crypto/native_crypto.h"
#include "app/services/api/api_service.h"
#include "app/services/session/auth_service.h"
#include "platform/http/http_client.h"

namespace vorn {

ApiStack::ApiStack(const BuildSettings& settings, AuthService& auth, DiagnosticLogService& log,
                   EncryptionService::MainSessionSource mainSession) {
  config_ = std::make_unique<ApiConfig>(ApiConfig::Sources::fromBuildSettings(settings));
  client_ = std::make_unique<platform::HttpClient>();
  crypto_ = std::make_unique<NativeCrypto>(settings.rsaPublicKeyPem(), settings.challengeKey());

  const bool playerWindow = static_cast<bool>(mainSession);
  EncryptionService::Dependencies keys;
  keys.client = client_.get();
  keys.deviceId = [session = &auth] { return session->getDeviceId(); };
  keys.mainSession = std::move(mainSession);
  encryption_ = std::make_unique<EncryptionService>(*crypto_, std::move(keys));
  encryption_->setPlayerWindowMode(playerWindow);

  ApiService::Dependencies dependencies;
  dependencies.client = client_.get();
  dependencies.config = config_.get();
  dependencies.encryption = encryption_.get();
  dependencies.auth = &auth;
  dependencies.log = &log;
  dependencies.appSignature = settings.appSignature();
  api_ = std::make_unique<ApiService>(std::move(dependencies));
}

ApiStack::~ApiStack() = default;

}  // namespace vorn
