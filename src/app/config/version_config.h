#pragma once

#include "platform/core/json.h"

#include "app/config/api_config_model.h"

namespace vorn {

// The decrypted configuration document. "version", "version_code" and
// "website_url" are not used.
struct VersionConfig {
  ApiConfigModel apiConfig;

  // Requires "api_config" (an object) read strictly as ApiConfigModel.
  static VersionConfig fromJson(const vorn::Json& json);
};

}  // namespace vorn
