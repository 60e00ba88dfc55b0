#pragma once

#include <QString>
#include <optional>

#include "app/services/api/api_client_context.h"
#include "platform/http/interceptor.h"

namespace vorn {

// The first stage of the window's shared API client.
//
// Requests: fails every request with "网络服务尚未初始化" while the
// configuration is not loaded; sets the current base URL, "X-Device-Id"
// ("unknown_device" when there is none), the bearer token and the app's
// headers; cancels with "Authentication session changed" a request whose
// owner ("_auth_owner") is no longer the current session, or has no token.
//
// 401 replies (and failures carrying one), read as JSON whatever the
// request's response type: 4013 refreshes the tokens under
// the credential lock (one refresh for all requests answered 4013 at the
// same time, in either window) and re-sends the request with the new token;
// 4014/4015 and 4019/4020 clear the credentials when they are still those
// the request was sent with, then start the window's unauthorised action
// without waiting for it (it may wait for the user);
// 4011/4012 change nothing. The caller receives the re-sent request's reply,
// or else the 401 reply. Diagnostic lines carry token fingerprints only.
class ApiCoreInterceptor : public platform::Interceptor {
 public:
  // The refresh's outcome: `refreshed` true when a fresh token is stored (by
  // this refresh or another one), false when the credentials are known to be
  // invalid (`cleared` tells whether they were cleared), none after a
  // temporary failure.
  struct RefreshOutcome {
    bool cleared = false;
    std::optional<bool> refreshed;
  };

  static constexpr int kRefreshAttempts = 3;

  explicit ApiCoreInterceptor(ApiClientContext context);

  QCoro::Task<platform::RequestOutcome> onRequest(platform::RequestOptions options) override;
  QCoro::Task<platform::ResponseOutcome> onResponse(platform::HttpResponse response) override;
  QCoro::Task<platform::ErrorOutcome> onError(platform::HttpError error) override;

 private:
  // Everything below keeps only `context` in its frame, never `this`.
  static QCoro::Task<std::optional<platform::HttpResponse>> handleUnauthorized(
      ApiClientContext context, platform::HttpResponse reply, platform::RequestOptions request,
      QString source);
  static QCoro::Task<RefreshOutcome> handleTokenRefresh(ApiClientContext context,
                                                        std::optional<QString> requestToken,
                                                        QString refreshId);
  static QCoro::Task<RefreshOutcome> refreshUnderLock(ApiClientContext context,
                                                      std::optional<QString> requestToken,
                                                      QString refreshId);
  static QCoro::Task<platform::HttpResponse> retryWithFreshToken(ApiClientContext context,
                                                                 platform::RequestOptions request);
  static QCoro::Task<bool> clearTokensIfRequestMatches(ApiClientContext context,
                                                       platform::RequestOptions request);
  static void notifyUnauthorized(ApiClientContext context);

  ApiClientContext context_;
};

}  // namespace vorn
