// Engine players made on a worker: the engine is started off the calling
// thread, and the player handed over is the calling thread's and plays.
#include "platform/media/media_engine.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <QTest>
#include <QThread>
#include <atomic>
#include <clocale>
#include <string>

#include "platform/media/media_player.h"
#include "support/media/await_within.h"
#include "support/media/media_clips.h"
#include "support/wait_limit.h"

// The engine's own mpv_create, seen through this program: it records the
// thread that starts an engine. The program exports the name (see
// tests/CMakeLists.txt), so the engine library's call reaches it first.
struct mpv_handle;
namespace {
std::atomic<QThread*> lastEngineStartThread{nullptr};
}  // namespace

extern "C" mpv_handle* mpv_create() {
  using Create = mpv_handle* (*)();
  static const auto engineCreate = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "mpv_create"));
  lastEngineStartThread = QThread::currentThread();
  return engineCreate ? engineCreate() : nullptr;
}

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using testing::awaitWithin;
using testing::MediaClips;

TEST(MediaEngineTest, PlayerMadeOnWorkerStartsItsEngineOffTheCallingThreadAndPlaysOnIt) {
  MediaPlayerConfiguration configuration;
  configuration.videoOutput = QStringLiteral("null");
  configuration.audioOutput = QStringLiteral("null");
  lastEngineStartThread = nullptr;

  std::unique_ptr<MediaPlayer> player = awaitWithin(createMediaPlayerOnWorker(configuration));

  ASSERT_NE(player, nullptr);
  ASSERT_NE(lastEngineStartThread.load(), nullptr) << "the engine was not started through mpv_create";
  EXPECT_NE(lastEngineStartThread.load(), QThread::currentThread());
  EXPECT_EQ(player->thread(), QThread::currentThread());
  // The engine's reports reach the handed-over player on this thread.
  awaitWithin(player->open(Media{MediaClips::get().clip15(), {}}, true));
  EXPECT_TRUE(QTest::qWaitFor([&] { return player->state().position > 200ms; }, testing::kWaitLimitMs));
  awaitWithin(player->release());
}

// The numbers' locale is the whole process's: a player made on a worker must not change it under
// the GUI thread, which formats numbers meanwhile. The host sets it once at start.
TEST(MediaEngineTest, MakingAPlayerLeavesTheProcessLocaleAsItWas) {
  if (std::setlocale(LC_NUMERIC, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  MediaPlayerConfiguration configuration;
  configuration.videoOutput = QStringLiteral("null");
  configuration.audioOutput = QStringLiteral("null");
  try {
    std::unique_ptr<MediaPlayer> player = awaitWithin(createMediaPlayerOnWorker(configuration));
    if (player) awaitWithin(player->release());
  } catch (const std::exception&) {
    // The engine refuses this locale; that the locale stayed is what counts.
  }
  const std::string after = std::setlocale(LC_NUMERIC, nullptr);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(after, "C.UTF-8");

  useMediaEngineNumberLocale();
  std::unique_ptr<MediaPlayer> player = awaitWithin(createMediaPlayerOnWorker(configuration));
  ASSERT_NE(player, nullptr);
  awaitWithin(player->release());
}

}  // namespace
}  // namespace vorn::platform
