#pragma once

#include <QCoro/QCoroTask>

#include "platform/http/stage_outcome.h"

namespace vorn::platform {

// One stage of an HttpClient. The client runs the stages in the order they were added: every
// request through onRequest, then the transport; a reply the status test accepts through
// onResponse; a failure (transport error, time-out, refused status, cancellation) through
// onError. Each handler passes on, resolves or rejects (StageOutcome). A handler that throws ends
// the request with that exception, unchanged and without running any error stage. The default
// handlers pass everything on.
class Interceptor {
 public:
  virtual ~Interceptor() = default;

  virtual QCoro::Task<RequestOutcome> onRequest(RequestOptions options);
  virtual QCoro::Task<ResponseOutcome> onResponse(HttpResponse response);
  virtual QCoro::Task<ErrorOutcome> onError(HttpError error);
};

}  // namespace vorn::platform
