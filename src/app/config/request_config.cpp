#include "app/config/request_config.h"

#include "app/config/config_json.h"

namespace vorn {

RequestConfig RequestConfig::fromJson(const vorn::Json& json, const QString& where) {
  using namespace config_json;
  RequestConfig config;
  config.timeoutMs = requireInteger(json, "timeout_ms", where);
  config.maxRetries = requireInteger(json, "max_retries", where);
  config.retryDelayMs = requireInteger(json, "retry_delay_ms", where);
  if (const auto security = json.find("security");
      security != json.end() && security->is_object()) {
    config.security = *security;
  }
  return config;
}

}  // namespace vorn
