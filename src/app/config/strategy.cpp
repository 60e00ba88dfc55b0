#include "app/config/strategy.h"

#include "app/config/config_json.h"

namespace vorn {

Strategy Strategy::fromJson(const vorn::Json& json, const QString& where) {
  using namespace config_json;
  Strategy strategy;
  strategy.mode = requireString(json, "mode", where);
  strategy.fallback = requireString(json, "fallback", where);
  strategy.autoSwitch = requireBoolean(json, "auto_switch", where);
  strategy.healthCheckIntervalMs = requireInteger(json, "health_check_interval_ms", where);
  return strategy;
}

}  // namespace vorn
