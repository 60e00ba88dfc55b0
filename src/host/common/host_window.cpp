#include "host/common/host_window.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <memory>

#include "platform/windows/window_registry.h"

namespace vorn::host {

namespace {

// The arguments copied as UTF-8 texts, kept alive for the length of the call.
struct Utf8Arguments {
  explicit Utf8Arguments(const QStringList& arguments) {
    for (const auto& argument : arguments) texts.push_back(argument.toStdString());
    for (const auto& text : texts) pointers.push_back(text.c_str());
  }
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
};

QRect scaledMainWindowGeometry() {
  const QPoint origin(kMainWindowX, kMainWindowY);
  QScreen* screen = QGuiApplication::screenAt(origin);
  if (!screen) screen = QGuiApplication::primaryScreen();
  // Qt already works in device-independent pixels: the size is in logical
  // units, scaled by the screen's ratio when painted.
  Q_UNUSED(screen);
  return QRect(origin, QSize(kMainWindowWidth, kMainWindowHeight));
}

}  // namespace

int startMainWindow(VornAppEntry entry, const QStringList& arguments) {
  auto& registry = platform::WindowRegistry::instance();
  auto mainArguments = std::make_shared<Utf8Arguments>(arguments);
  bool firstWindow = true;
  registry.setEngineStarter([entry, mainArguments, firstWindow](platform::Engine* engine) mutable {
    if (firstWindow) {
      firstWindow = false;
      entry(engine, static_cast<int>(mainArguments->pointers.size()),
            mainArguments->pointers.data());
    } else {
      entry(engine, 0, nullptr);
    }
  });
  const int id = registry.createWindow(QString(), QString::fromUtf8(kMainWindowTitle),
                                       scaledMainWindowGeometry());
  platform::Engine* engine = registry.engine(id);
  QWidget* window = registry.window(id);
  auto showWindow = [window] {
    if (window) window->show();
  };
  if (engine->hasProducedFirstFrame()) {
    showWindow();
  } else {
    QObject::connect(engine, &platform::Engine::firstFrame, window, showWindow,
                     Qt::SingleShotConnection);
  }
  return id;
}

}  // namespace vorn::host
