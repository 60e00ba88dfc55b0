#include "platform/http/http_error.h"

namespace vorn::platform {

HttpError::HttpError(Kind kind, RequestOptions requestOptions, const QString& message,
                     std::optional<HttpResponse> response)
    : Error(message),
      kind_(kind),
      requestOptions_(std::move(requestOptions)),
      response_(std::move(response)) {}

HttpError HttpError::cancelled(RequestOptions requestOptions) {
  QString reason = requestOptions.cancelToken ? requestOptions.cancelToken->reason() : QString();
  if (reason.isEmpty()) reason = QStringLiteral("Request cancelled");
  return HttpError(Kind::cancel, std::move(requestOptions), reason);
}

QString HttpError::kindName(Kind kind) {
  switch (kind) {
    case Kind::connectionTimeout:
      return QStringLiteral("connectionTimeout");
    case Kind::sendTimeout:
      return QStringLiteral("sendTimeout");
    case Kind::receiveTimeout:
      return QStringLiteral("receiveTimeout");
    case Kind::badResponse:
      return QStringLiteral("badResponse");
    case Kind::cancel:
      return QStringLiteral("cancel");
    case Kind::connectionError:
      return QStringLiteral("connectionError");
    case Kind::responseTooLarge:
      return QStringLiteral("responseTooLarge");
    case Kind::unknown:
      break;
  }
  return QStringLiteral("unknown");
}

}  // namespace vorn::platform
