#include "platform/http/response_too_large_error.h"

namespace vorn::platform {

ResponseTooLargeError::ResponseTooLargeError(RequestOptions requestOptions, qint64 limit,
                                             bool byDeclaredLength)
    : HttpError(Kind::responseTooLarge, std::move(requestOptions),
                QStringLiteral("The response body exceeds the limit of %1 bytes").arg(limit)),
      limit_(limit),
      byDeclaredLength_(byDeclaredLength) {}

}  // namespace vorn::platform
