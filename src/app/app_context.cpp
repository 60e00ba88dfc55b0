#include "app/app_context.h"

#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"

namespace vorn {

WindowRole roleFromLaunchText(const QString& launchText) {
  const auto parsed = nlohmann::ordered_json::parse(launchText.toStdString(), nullptr, false);
  if (!parsed.is_object()) return WindowRole::main;
  const auto it = parsed.find("businessId");
  if (it != parsed.end() && it->is_string() && it->get<std::string>() == "player_window") {
    return WindowRole::player;
  }
  return WindowRole::main;
}

AppContext::AppContext(platform::Engine* engine)
    : QObject(engine), engine_(engine), role_(roleFromLaunchText(engine->launchText())) {}

AppContext::~AppContext() = default;

int AppContext::windowId() const { return engine_->windowId(); }

const QString& AppContext::launchText() const { return engine_->launchText(); }

}  // namespace vorn
