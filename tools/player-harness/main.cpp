// One player component in a window of its own, built as the host builds a
// window (engine, the window's AppContext), playing an episode of a video of
// the configured service:
//   vorn-player-harness --video ID [--episode N] [--resume MS] [--live]
#include <QApplication>

#include "app/app_context.h"
#include "platform/async/fire_and_forget.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_registry.h"
#include "player_harness.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto options = vorn::harness::parseHarnessOptions(QApplication::arguments());
  if (!options) return 2;

  auto& registry = vorn::platform::WindowRegistry::instance();
  registry.setEngineStarter([options = *options](vorn::platform::Engine* engine) {
    auto* context = new vorn::AppContext(engine);
    auto* page = new vorn::harness::PlayerHarnessPage(*context, options);
    engine->setRootWidget(page);
    vorn::platform::fireAndForget(page->start(), QStringLiteral("player harness"));
  });
  const int windowId = registry.createWindow(QString(), QStringLiteral("澜屿视频 播放器"),
                                             QRect(40, 40, 960, 640));
  QWidget* window = registry.window(windowId);
  window->show();
  QObject::connect(window, &QObject::destroyed, &application, &QApplication::quit);
  const int code = QApplication::exec();
  registry.closeAll();
  return code;
}
