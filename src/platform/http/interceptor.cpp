#include "platform/http/interceptor.h"

namespace vorn::platform {

QCoro::Task<RequestOutcome> Interceptor::onRequest(RequestOptions options) {
  co_return RequestOutcome::next(std::move(options));
}

QCoro::Task<ResponseOutcome> Interceptor::onResponse(HttpResponse response) {
  co_return ResponseOutcome::next(std::move(response));
}

QCoro::Task<ErrorOutcome> Interceptor::onError(HttpError error) {
  co_return ErrorOutcome::next(std::move(error));
}

}  // namespace vorn::platform
