#include "platform/storage/background_file_writer.h"

#include <qcoro/qcorofuture.h>

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>

#include "platform/core/errors.h"

namespace vorn::platform {

// What the worker steps and the writer share. The file is touched only by the steps, which run
// one after another.
struct BackgroundFileWriter::Shared {
  explicit Shared(QString path) : file(std::move(path)) {}

  QFile file;
  QString failure;  // set by a step; read by the owner only after the steps before it ended
  std::atomic<bool> failed{false};
  std::atomic<qint64> queued{0};
  // The writer while it exists: steps post their progress to it.
  QMutex ownerMutex;
  BackgroundFileWriter* owner = nullptr;

  // Steps run one at a time: the text is in place before anyone sees the flag.
  void fail() {
    if (failed) return;
    failure = QStringLiteral("%1: %2").arg(file.fileName(), file.errorString());
    failed = true;
  }

  void reportWritten(qint64 size) {
    queued -= size;
    QMutexLocker lock(&ownerMutex);
    if (owner == nullptr) return;
    QMetaObject::invokeMethod(
        owner, [owner = owner, size] { emit owner->bytesWritten(size); }, Qt::QueuedConnection);
  }
};

BackgroundFileWriter::BackgroundFileWriter(QString path, QObject* parent)
    : QIODevice(parent),
      shared_(std::make_shared<Shared>(std::move(path))),
      tail_(QtFuture::makeReadyFuture()) {
  shared_->owner = this;
}

BackgroundFileWriter::~BackgroundFileWriter() {
  {
    QMutexLocker lock(&shared_->ownerMutex);
    shared_->owner = nullptr;
  }
  if (isOpen()) queue([](Shared& shared) { shared.file.close(); });
}

bool BackgroundFileWriter::open(OpenMode mode) {
  if ((mode & ReadOnly) || !(mode & WriteOnly) || isOpen()) return false;
  QIODevice::open(WriteOnly | Unbuffered);
  queue([](Shared& shared) {
    if (!shared.file.open(QIODevice::WriteOnly | QIODevice::Truncate)) shared.fail();
  });
  return true;
}

qint64 BackgroundFileWriter::bytesToWrite() const { return shared_->queued; }

void BackgroundFileWriter::queue(std::function<void(Shared&)> step) {
  tail_ = tail_.then(QThreadPool::globalInstance(),
                     [shared = shared_, step = std::move(step)] { step(*shared); });
}

qint64 BackgroundFileWriter::readData(char*, qint64) { return -1; }

qint64 BackgroundFileWriter::writeData(const char* data, qint64 size) {
  if (shared_->failed) {
    setErrorString(shared_->failure);
    return -1;
  }
  shared_->queued += size;
  queue([chunk = QByteArray(data, size)](Shared& shared) {
    if (!shared.failed && shared.file.write(chunk) != chunk.size()) shared.fail();
    shared.reportWritten(chunk.size());
  });
  return size;
}

QCoro::Task<void> BackgroundFileWriter::finish() {
  const std::shared_ptr<Shared> shared = shared_;
  queue([](Shared& shared) {
    if (!shared.failed && shared.file.isOpen() && !shared.file.flush()) shared.fail();
    shared.file.close();
  });
  QIODevice::close();
  co_await QFuture<void>(tail_);
  if (shared->failed) throw Error(shared->failure);
}

QCoro::Task<void> BackgroundFileWriter::discard() {
  queue([](Shared& shared) { shared.file.close(); });
  QIODevice::close();
  co_await QFuture<void>(tail_);
}

}  // namespace vorn::platform
