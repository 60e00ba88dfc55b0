#include "platform/http/http_client_options.h"

namespace vorn::platform {

RequestOptions HttpClientOptions::applyTo(RequestOptions options) const {
  if (options.baseUrl.isEmpty()) options.baseUrl = baseUrl;
  HttpHeaders merged = headers;
  for (const auto& [name, value] : options.headers.entries()) merged.remove(name);
  for (const auto& [name, value] : options.headers.entries()) merged.add(name, value);
  options.headers = std::move(merged);
  if (!options.connectTimeout) options.connectTimeout = connectTimeout;
  if (!options.sendTimeout) options.sendTimeout = sendTimeout;
  if (!options.receiveTimeout) options.receiveTimeout = receiveTimeout;
  if (!options.validateStatus) {
    options.validateStatus = validateStatus ? validateStatus : &HttpClientOptions::isSuccessStatus;
  }
  if (!options.maxBodyBytes) options.maxBodyBytes = maxBodyBytes;
  return options;
}

}  // namespace vorn::platform
