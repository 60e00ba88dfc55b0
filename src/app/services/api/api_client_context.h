#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/async/alive_token.h"

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class ApiConfig;
class AuthService;
class DiagnosticLogService;
class EncryptionService;
class UnauthorizedNotifier;

// What the stages of a window's shared API client work with. The stages may
// outlive the window's services (a request still in flight when the window
// goes): every pointer is usable only while `alive` is, and a stage checks it
// after each wait before it touches any of them.
struct ApiClientContext {
  using Delay = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

  platform::HttpClient* client = nullptr;
  ApiConfig* config = nullptr;
  EncryptionService* encryption = nullptr;
  AuthService* auth = nullptr;
  DiagnosticLogService* log = nullptr;
  UnauthorizedNotifier* unauthorized = nullptr;
  QString appPackage;
  QString appSignature;
  QString versionCode;
  QString versionName;
  // The waits of the token refresh and of the retry stage.
  Delay delay;
  platform::AliveToken alive;
};

}  // namespace vorn
