#include "platform/media/media_engine.h"

#include <QDir>
#include <QLibrary>
#include <QThread>
#include <clocale>
#include <mutex>

#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/system/library_folder.h"

namespace vorn::platform {
namespace {

// Loads the engine library once; it stays loaded for the life of the process
// (players and their code live in it).
MediaEngineEntry engineEntry() {
  static std::mutex mutex;
  static MediaEngineEntry entry = nullptr;
  const std::lock_guard lock(mutex);
  if (entry) return entry;
  QLibrary library(QDir(platformLibraryFolder()).filePath(QString::fromLatin1(kMediaEngineLibrary)));
  if (!library.load()) {
    throw Error(QStringLiteral("media engine unavailable: %1").arg(library.errorString()));
  }
  entry = reinterpret_cast<MediaEngineEntry>(library.resolve(kMediaEngineEntry));
  if (!entry) {
    throw Error(QStringLiteral("media engine unavailable: %1").arg(library.errorString()));
  }
  return entry;
}

}  // namespace

void useMediaEngineNumberLocale() { std::setlocale(LC_NUMERIC, "C"); }

std::unique_ptr<MediaPlayer> createMediaPlayer(const MediaPlayerConfiguration& configuration) {
  std::exception_ptr failure;
  std::unique_ptr<MediaPlayer> player(engineEntry()(configuration, failure));
  if (failure) std::rethrow_exception(failure);
  return player;
}

QCoro::Task<std::unique_ptr<MediaPlayer>> createMediaPlayerOnWorker(
    MediaPlayerConfiguration configuration) {
  QThread* owner = QThread::currentThread();
  return runOnWorker([configuration = std::move(configuration), owner] {
    std::unique_ptr<MediaPlayer> player = createMediaPlayer(configuration);
    // Made on the worker; its events (the engine's wake-ups) go to the owner.
    player->moveToThread(owner);
    return player;
  });
}

}  // namespace vorn::platform
