#include "app/config/server_url.h"

#include "app/config/api_config.h"
#include "app/config/config_json.h"
#include "platform/core/errors.h"

namespace vorn {

ServerUrl ServerUrl::fromJson(const vorn::Json& json, const QString& where) {
  const QString url = config_json::requireString(json, "url", where).trimmed();
  config_json::requireString(json, "region", where);
  config_json::requireInteger(json, "weight", where);
  try {
    ApiConfig::requireHttps(url);
  } catch (const platform::FormatError&) {
    throw platform::FormatError(QStringLiteral("服务器地址无效"));
  }
  return ServerUrl{url};
}

}  // namespace vorn
