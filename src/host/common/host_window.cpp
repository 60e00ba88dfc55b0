#include "host/common/host_window.h"

#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/method_channel.h"
#include "platform/windows/window_registry.h"

namespace vorn::host {

namespace {

// The arguments copied as UTF-8 texts, with a null after the last one as in a
// C argument vector. Kept alive as long as the engine starter.
struct Utf8Arguments {
  explicit Utf8Arguments(const QStringList& arguments) {
    for (const auto& argument : arguments) texts.push_back(argument.toStdString());
    for (const auto& text : texts) pointers.push_back(text.c_str());
    pointers.push_back(nullptr);
  }
  int count() const { return static_cast<int>(texts.size()); }

  std::vector<std::string> texts;
  std::vector<const char*> pointers;
};

// Stands in where the system offers no global hot keys.
class RefusingHotKeyRegistrar final : public HotKeyRegistrar {
 public:
  bool registerHotKey(int, int) override { return false; }
  void unregisterHotKey() override {}
};

// Qt works in device-independent pixels: the size is given in logical units
// and the screen's ratio is applied when the window is painted.
QRect mainWindowGeometry() {
  return QRect(kMainWindowX, kMainWindowY, kMainWindowWidth, kMainWindowHeight);
}

}  // namespace

int startMainWindow(VornAppEntry entry, const QStringList& arguments,
                    HotKeyRegistrarFactory createRegistrar) {
  if (!createRegistrar) {
    createRegistrar = [](std::function<void()>) {
      return std::make_unique<RefusingHotKeyRegistrar>();
    };
  }
  auto& registry = platform::WindowRegistry::instance();
  auto mainArguments = std::make_shared<Utf8Arguments>(arguments);
  auto noArguments = std::make_shared<Utf8Arguments>(QStringList());
  bool firstWindow = true;
  registry.setEngineStarter(
      [entry, mainArguments, noArguments, firstWindow,
       createRegistrar = std::move(createRegistrar)](platform::Engine* engine) mutable {
        if (!firstWindow) {
          entry(engine, 0, noArguments->pointers.data());
          return;
        }
        firstWindow = false;
        // Made before the channel: the engine releases the hot key first.
        auto* bossKey = new BossKeyHost(engine, createRegistrar);
        bossKey->serve(new platform::MethodChannel(QString::fromUtf8(kBossKeyChannel), engine));
        entry(engine, mainArguments->count(), mainArguments->pointers.data());
      });
  const int id =
      registry.createWindow(QString(), QString::fromUtf8(kMainWindowTitle), mainWindowGeometry());
  platform::Engine* engine = registry.engine(id);
  QWidget* window = registry.window(id);
  if (!engine || !window) return id;  // the application closed it already
  if (engine->hasProducedFirstFrame()) {
    window->show();
  } else {
    QObject::connect(
        engine, &platform::Engine::firstFrame, window, [window] { window->show(); },
        Qt::SingleShotConnection);
  }
  return id;
}

}  // namespace vorn::host
