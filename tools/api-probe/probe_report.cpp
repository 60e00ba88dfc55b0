#include "probe_report.h"

#include "platform/core/errors.h"
#include "platform/http/http_error.h"

namespace vorn::probe {

namespace {

const QByteArray kPrefix = QByteArrayLiteral("vorn-api-probe: ");

}  // namespace

QByteArray ProbeReport::replyText(const platform::HttpResponse& reply) {
  const std::string json =
      reply.data.dump(2, ' ', false, vorn::Json::error_handler_t::replace);
  return QByteArrayLiteral("HTTP ") + QByteArray::number(reply.statusCode) + '\n' +
         QByteArray::fromStdString(json) + '\n';
}

QByteArray ProbeReport::failureText(const std::exception_ptr& error, SafeErrorKind kind) {
  return kPrefix + safeErrorMessage(error, kind).toUtf8() + '\n' + kPrefix +
         platform::errorText(error).toUtf8() + '\n';
}

SafeErrorKind ProbeReport::requestFailureKind(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::HttpError& failure) {
    return failure.kind() == platform::HttpError::Kind::badResponse ? SafeErrorKind::server
                                                                    : SafeErrorKind::network;
  } catch (...) {
    return SafeErrorKind::unknown;
  }
}

std::optional<platform::HttpResponse> ProbeReport::replyOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const platform::HttpError& failure) {
    return failure.response();
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace vorn::probe
