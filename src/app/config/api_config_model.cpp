#include "app/config/api_config_model.h"

#include "app/config/config_json.h"
#include "platform/core/errors.h"

namespace vorn {

ApiConfigModel ApiConfigModel::fromJson(const vorn::Json& json, const QString& where) {
  using namespace config_json;
  ApiConfigModel model;
  const auto& servers = requireArray(json, "base_urls", where);
  const QString serversPath = memberPath(where, "base_urls");
  for (std::size_t index = 0; index < servers.size(); ++index) {
    const QString entryPath = QStringLiteral("%1[%2]").arg(serversPath).arg(index);
    if (!servers[index].is_object()) {
      throw platform::FormatError(
          QStringLiteral("Configuration member \"%1\" must be an object").arg(entryPath));
    }
    model.baseUrls.append(ServerUrl::fromJson(servers[index], entryPath));
  }
  model.strategy =
      Strategy::fromJson(requireObject(json, "strategy", where), memberPath(where, "strategy"));
  model.request =
      RequestConfig::fromJson(requireObject(json, "request", where), memberPath(where, "request"));
  return model;
}

}  // namespace vorn
