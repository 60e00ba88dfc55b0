#pragma once

#include <QString>
#include "platform/core/json.h"
#include <optional>

namespace vorn {

// The "request" object of the configuration document: the shared client's
// time-out and retry settings and the metadata decryptor's settings.
struct RequestConfig {
  qint64 timeoutMs = 0;
  qint64 maxRetries = 0;
  qint64 retryDelayMs = 0;
  // The "security" object when it is one; else absent.
  std::optional<vorn::Json> security;

  static RequestConfig fromJson(const vorn::Json& json, const QString& where);
};

}  // namespace vorn
