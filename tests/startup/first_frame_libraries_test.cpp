// The program's start-up, as the host runs it: the application library loaded
// from data/, the main window shown after its first frame. The media engine
// (libmpv) and the web engine must not be mapped by then; the first player
// loads the engine and still plays. This program is a process of its own, so
// nothing else has loaded them before.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include "host/common/app_loader.h"
#include "host/common/host_window.h"
#include "platform/media/media_engine.h"
#include "platform/media/video_controller.h"
#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"
#include "platform/windows/window_registry.h"
#include "support/media/await_within.h"
#include "support/fake_service.h"
#include "support/media/media_clips.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using platform::WindowRegistry;

// File names of the shared objects mapped into this process.
QStringList mappedLibraries() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return {};
  QStringList names;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    // address perms offset device inode path
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 6 || !fields[5].startsWith('/')) continue;
    const QString name = QFileInfo(QString::fromLocal8Bit(fields[5])).fileName();
    if (name.contains(QStringLiteral(".so")) && !names.contains(name)) names.append(name);
  }
  return names;
}

QStringList mappedWithPrefix(const QStringList& prefixes) {
  QStringList found;
  for (const QString& name : mappedLibraries()) {
    for (const QString& prefix : prefixes) {
      if (name.startsWith(prefix)) found.append(name);
    }
  }
  return found;
}

const QStringList kEngineLibraries{QStringLiteral("libmpv.so"), QStringLiteral("libvorn_media")};
const QStringList kWebEngineLibraries{QStringLiteral("libQt6WebEngine")};

// Counts the paint events of one widget.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

TEST(FirstFrameLibrariesTest, NeitherEngineIsMappedAtTheFirstFrameAndTheFirstPlayerStillPlays) {
  ASSERT_TRUE(mappedWithPrefix(kEngineLibraries).isEmpty()) << "linked into the test program";
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  qputenv("VORN_APP_SUPPORT_DIR", home.filePath(QStringLiteral("support")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
  // The main window's configuration, so that it starts to its main screen.
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  qputenv("VORN_CONFIG_URL", service.configUrl().toUtf8());

  QString error;
  const auto loader = host::AppLoader::load(QStringLiteral(VORN_TEST_PROGRAM_DIR), &error);
  ASSERT_TRUE(loader) << error.toStdString();
  auto& registry = WindowRegistry::instance();
  const int mainWindowId = host::startMainWindow(loader->entry(), {});
  QWidget* mainWindow = registry.window(mainWindowId);
  ASSERT_NE(mainWindow, nullptr);
  PaintCounter painted;
  mainWindow->installEventFilter(&painted);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mainWindow->isVisible(); }, testing::kWaitLimitMs));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow));
  ASSERT_TRUE(QTest::qWaitFor([&] { return painted.paints > 0; }, testing::kWaitLimitMs));

  EXPECT_EQ(mappedWithPrefix(kEngineLibraries), QStringList());
  EXPECT_EQ(mappedWithPrefix(kWebEngineLibraries), QStringList());

  // The first player loads the engine and plays into a surface.
  const auto& clips = testing::MediaClips::get();
  platform::MediaPlayerConfiguration configuration;
  configuration.audioOutput = QStringLiteral("null");
  const std::unique_ptr<platform::MediaPlayer> player = platform::createMediaPlayer(configuration);
  platform::VideoController controller(*player, false);
  QWidget playerWindow;
  playerWindow.resize(320, 180);
  auto* layout = new QVBoxLayout(&playerWindow);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* view = new platform::VideoView(&playerWindow);
  layout->addWidget(view);
  view->setController(&controller);
  playerWindow.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&playerWindow));
  std::unique_ptr<QSignalSpy> frames;
  if (view->surface()) {
    frames = std::make_unique<QSignalSpy>(view->surface(), &platform::VideoSurface::frameRendered);
  }

  testing::awaitWithin(player->open(platform::Media{clips.clip15(), {}}, true));
  EXPECT_TRUE(QTest::qWaitFor([&] { return player->state().duration == 15s; }, testing::kWaitLimitMs));
  // Without OpenGL (offscreen) the view has no surface: the duration shows the open.
  if (frames) {
    EXPECT_TRUE(QTest::qWaitFor([&] { return !frames->isEmpty(); }, testing::kWaitLimitMs));
  }
  EXPECT_EQ(mappedWithPrefix({QStringLiteral("libmpv.so")}).size(), 1);

  view->setController(nullptr);
  testing::awaitWithin(player->release());
  registry.closeAll();
}

}  // namespace
}  // namespace vorn
