#include "app/app_context.h"

#include "app/services/player_window_service.h"
#include "platform/engine/engine.h"

namespace vorn {

WindowRole roleFromLaunchText(const QString& launchText) {
  return PlayerWindowService::isPlayerWindow(launchText) ? WindowRole::player : WindowRole::main;
}

AppContext::AppContext(platform::Engine* engine)
    : QObject(engine), engine_(engine), role_(roleFromLaunchText(engine->launchText())) {}

AppContext::~AppContext() = default;

int AppContext::windowId() const { return engine_->windowId(); }

const QString& AppContext::launchText() const { return engine_->launchText(); }

}  // namespace vorn
