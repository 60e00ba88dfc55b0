#include "app/config/version_config.h"

#include "app/config/config_json.h"

namespace vorn {

VersionConfig VersionConfig::fromJson(const vorn::Json& json) {
  return VersionConfig{ApiConfigModel::fromJson(
      config_json::requireObject(json, "api_config", QString()), QStringLiteral("api_config"))};
}

}  // namespace vorn
