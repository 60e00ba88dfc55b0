#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <chrono>
#include <functional>

#include "app/services/unauthorized_notifier.h"
#include "platform/async/lifetime_guard.h"

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class ApiConfig;
class AuthService;
class DiagnosticLogService;
class EncryptionService;

// The window's single entry to the service's HTTP API: configures the
// window's shared HTTP client from the remote configuration and gives it its
// three stages, in this order: the core stage (ApiCoreInterceptor: headers,
// owner check, 401 handling with the token refresh), the sealing stage
// (EncryptionInterceptor) and the retry stage (RetryInterceptor). Every
// request of the window goes through that client (httpClient()). One per
// window.
class ApiService {
 public:
  using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

  struct Dependencies {
    // The window's shared client; must outlive this service.
    platform::HttpClient* client = nullptr;
    // These must outlive this service too.
    ApiConfig* config = nullptr;
    EncryptionService* encryption = nullptr;
    AuthService* auth = nullptr;
    DiagnosticLogService* log = nullptr;
    // "X-App-Signature": the token the service issued to the application
    // (BuildSettings::appSignature()).
    QString appSignature;
    // The waits of the token refresh and of the retry stage; empty:
    // platform::delay.
    Delay delay;
  };

  static const QString kAppPackage;
  // "Mozilla/5.0 (Windows NT 10.0; Win64; x64) Vorn-Desktop/" + version name.
  static QString userAgent();

  explicit ApiService(Dependencies dependencies);
  ~ApiService();
  ApiService(const ApiService&) = delete;
  ApiService& operator=(const ApiService&) = delete;

  // Returns at once when initialised. Otherwise loads the configuration and
  // chooses a server (ApiConfig::initialize, whose failure reaches the caller
  // and leaves this uninitialised), then configures the shared client: base
  // URL, the document's time-out for connecting, sending and receiving,
  // "User-Agent", the status test and the stages (replacing earlier ones).
  QCoro::Task<void> init();
  // Forgets the configuration and the server; until the next init() every
  // request fails in the request stage with "网络服务尚未初始化". The client
  // keeps its settings and stages.
  void reset();
  bool isInitialized() const { return initialized_; }

  platform::HttpClient& httpClient() const { return *dependencies_.client; }

  // The action after a 401 reply cleared the credentials: set by the entry
  // routine and, in the player window, by its screen while shown.
  UnauthorizedNotifier& onUnauthorized() { return unauthorized_; }
  // Runs the action unless it runs already (then the call is dropped).
  QCoro::Task<void> notifyUnauthorized() { return unauthorized_.notify(); }

  // The shared client's status test: every status below 500, and 4005.
  static bool acceptsStatus(int status);

 private:
  void configureApiClient();

  Dependencies dependencies_;
  bool initialized_ = false;
  UnauthorizedNotifier unauthorized_;
  // Last member: its tokens end before anything else of the service.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
