#pragma once

#include <chrono>

#include "app/services/api/api_client_context.h"
#include "platform/http/interceptor.h"

namespace vorn {

// The last stage of the window's shared API client: sends a failed GET or
// HEAD again, at most `maxRetries` times, re-send k (from 1) after
// k × `retryDelay`. Never re-sends other methods, "/api/videos/parse-url", a
// cancellation, a reply refused for its size, or a reply with status 400,
// 401, 403, 404, 422 or 429. A
// sealed request is sealed afresh. A re-send goes through every stage again
// without the "Authorization" of its first try, so the request stage signs it
// with the token stored by then. When every re-send fails the caller receives
// the failure of the first try.
//
// The count travels in the request value "retryCount", so each re-send's own
// retry stage goes on counting.
class RetryInterceptor : public platform::Interceptor {
 public:
  RetryInterceptor(ApiClientContext context, int maxRetries, std::chrono::milliseconds retryDelay);

  QCoro::Task<platform::ErrorOutcome> onError(platform::HttpError error) override;

  int maxRetries() const { return maxRetries_; }
  // The wait before re-send `count` + 1.
  std::chrono::milliseconds delayBefore(qint64 count) const;

  static bool shouldSkip(const platform::HttpError& error);

 private:
  ApiClientContext context_;
  int maxRetries_;
  std::chrono::milliseconds retryDelay_;
};

}  // namespace vorn
