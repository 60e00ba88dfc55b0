#include "app/services/api/api_reply.h"

#include <QDebug>

#include "app/services/log/diagnostic_log_service.h"
#include "app/utils/json_text.h"

namespace vorn::api_reply {

using Json = vorn::Json;

const Json* member(const Json& body, const char* key) {
  if (!body.is_object()) return nullptr;
  const auto found = body.find(key);
  return found == body.end() ? nullptr : &*found;
}

bool codeIsZero(const Json& body) {
  const Json* code = member(body, "code");
  return code != nullptr && code->is_number() && *code == 0;
}

bool isSuccess(const platform::HttpResponse& reply) {
  return reply.statusCode == 200 && codeIsZero(reply.data);
}

std::optional<QString> nonEmptyText(const Json& body, const char* key) {
  const Json* value = member(body, key);
  if (value == nullptr) return std::nullopt;
  std::optional<QString> text = jsonTextForm(*value);
  if (!text || text->isEmpty()) return std::nullopt;
  return text;
}

Json dataObject(const Json& body) {
  const Json* data = member(body, "data");
  return data != nullptr && data->is_object() ? *data : Json::object();
}

void console(const QString& line) {
  qDebug().noquote() << DiagnosticLogService::sanitizeForLog(line);
}

}  // namespace vorn::api_reply
