#include "app/services/api/retry_interceptor.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "app/services/api/api_request_values.h"
#include "platform/http/http_client.h"

namespace vorn {

using platform::ErrorOutcome;
using platform::HttpError;
using platform::HttpResponse;
using platform::RequestOptions;
namespace values = request_values;

namespace {

const QString kParseUrlPath = QStringLiteral("/api/videos/parse-url");

bool isFinalStatus(int status) {
  switch (status) {
    case 400:
    case 401:
    case 403:
    case 404:
    case 422:
    case 429:
      return true;
    default:
      return false;
  }
}

bool isEncryptedRequest(const RequestOptions& request) {
  return request.path == values::kSealedPath && values::holdsOriginal(request);
}

}  // namespace

RetryInterceptor::RetryInterceptor(ApiClientContext context, int maxRetries,
                                   std::chrono::milliseconds retryDelay)
    : context_(std::move(context)),
      maxRetries_(std::max(0, maxRetries)),
      retryDelay_(std::max(std::chrono::milliseconds(0), retryDelay)) {}

std::chrono::milliseconds RetryInterceptor::delayBefore(qint64 count) const {
  constexpr qint64 kLongest = std::numeric_limits<int>::max();
  const qint64 step = retryDelay_.count();
  const qint64 position = std::max<qint64>(count, 0) + 1;
  if (step > 0 && position > kLongest / step) return std::chrono::milliseconds(kLongest);
  return std::chrono::milliseconds(position * step);
}

bool RetryInterceptor::shouldSkip(const HttpError& error) {
  const RequestOptions& request = error.requestOptions();
  const QString method = values::originalMethod(request);
  if (method != QStringLiteral("GET") && method != QStringLiteral("HEAD")) return true;
  if (values::originalPath(request) == kParseUrlPath) return true;
  if (error.response() && isFinalStatus(error.response()->statusCode)) return true;
  // A reply refused for its size would be refused again, each time after taking a limit's worth.
  return error.kind() == HttpError::Kind::cancel ||
         error.kind() == HttpError::Kind::responseTooLarge;
}

QCoro::Task<ErrorOutcome> RetryInterceptor::onError(HttpError error) {
  if (shouldSkip(error)) co_return ErrorOutcome::next(std::move(error));
  const qint64 count = values::integer(error.requestOptions(), values::kRetryCount, 0);
  if (count >= maxRetries_) co_return ErrorOutcome::next(std::move(error));

  const ApiClientContext context = context_;
  RequestOptions resend = error.requestOptions();
  resend.extra[values::kRetryCount] = count + 1;
  co_await context.delay(delayBefore(count));
  if (!context.alive) co_return ErrorOutcome::next(std::move(error));

  if (isEncryptedRequest(resend)) {
    resend = values::unsealed(resend);
    for (const char* key : values::kSealingKeys) resend.extra.erase(key);
  }
  // The request stage signs the re-send with the token stored by then: after
  // a sign-out it goes unsigned, after a refresh with the new token.
  resend.headers.remove(QStringLiteral("Authorization"));
  std::optional<HttpResponse> reply;
  try {
    reply = co_await context.client->fetch(std::move(resend));
  } catch (...) {
    reply.reset();  // this try's own failure is the one the caller gets
  }
  if (reply) co_return ErrorOutcome::resolve(std::move(*reply));
  co_return ErrorOutcome::next(std::move(error));
}

}  // namespace vorn
