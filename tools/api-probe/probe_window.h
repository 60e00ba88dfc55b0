#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <chrono>
#include <functional>
#include <memory>

#include "platform/core/json_fwd.h"
#include "platform/folders/standard_folders.h"
#include "platform/http/http_response.h"
#include "platform/http/request_options.h"

namespace vorn {
class ApiService;
class ApiStack;
class AuthService;
class BuildSettings;
class DesktopPreferences;
class DiagnosticLogService;
class NotificationWsService;
class TokenProtector;
}  // namespace vorn

namespace vorn::probe {

// The API side of one main window, built as the program builds it: the
// diagnostic log, preferences and session (for the device id and tokens)
// over the given folders, the configuration from the build settings, the
// shared HTTP client, the session keys and the API service with its stages,
// and the notification socket. No window; no background services.
class ProbeWindow {
 public:
  ProbeWindow(const BuildSettings& settings, const platform::StandardFolders& folders);
  ~ProbeWindow();
  ProbeWindow(const ProbeWindow&) = delete;
  ProbeWindow& operator=(const ProbeWindow&) = delete;

  // The log and the session, then the configuration, the server choice and
  // the client's stages. A failure leaves the window unusable.
  QCoro::Task<void> start();
  // One request through the shared client, every stage included.
  QCoro::Task<platform::HttpResponse> send(platform::RequestOptions options);

  // The session's password sign-in; fails with its text.
  QCoro::Task<void> login(QString name, QString password);

  using SocketListener = std::function<void(const QString& type, const vorn::Json& data)>;
  // Hands every message of the notification socket to the listener, connects
  // it and waits until the service accepted it; false when it did not within
  // `limit` (no token, refused).
  QCoro::Task<bool> listen(SocketListener listener,
                           std::chrono::milliseconds limit = std::chrono::seconds(10));

  ApiService& api() const;

 private:
  // Declared in the order of use: each is destroyed before what it uses.
  std::unique_ptr<DiagnosticLogService> log_;
  std::unique_ptr<TokenProtector> protector_;
  std::unique_ptr<DesktopPreferences> preferences_;
  std::unique_ptr<AuthService> auth_;
  std::unique_ptr<ApiStack> api_;
  std::unique_ptr<NotificationWsService> socket_;
};

}  // namespace vorn::probe
