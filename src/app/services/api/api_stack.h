#pragma once

#include <memory>

#include "app/services/encryption/encryption_service.h"

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class ApiConfig;
class ApiService;
class AuthService;
class BuildSettings;
class DiagnosticLogService;
class NativeCrypto;

// A window's API side: the remote configuration, the shared HTTP client, the
// session keys and the API service with its stages, built over the window's
// session and log. The player window passes the source of the main window's
// session keys; the main window passes none and runs the key exchange itself.
// Nothing is fetched until ApiService::init().
class ApiStack {
 public:
  // `settings`, `auth` and `log` must outlive the stack.
  ApiStack(const BuildSettings& settings, AuthService& auth, DiagnosticLogService& log,
           EncryptionService::MainSessionSource mainSession = {});
  ~ApiStack();
  ApiStack(const ApiStack&) = delete;
  ApiStack& operator=(const ApiStack&) = delete;

  ApiConfig& config() const { return *config_; }
  EncryptionService& encryption() const { return *encryption_; }
  ApiService& api() const { return *api_; }

 private:
  // Declared in the order of use: each is destroyed before what it uses.
  std::unique_ptr<ApiConfig> config_;
  std::unique_ptr<platform::HttpClient> client_;
  std::unique_ptr<NativeCrypto> crypto_;
  std::unique_ptr<EncryptionService> encryption_;
  std::unique_ptr<ApiService> api_;
};

}  // namespace vorn
