#pragma once

#include "platform/platform_api.h"
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QIODevice>
#include <QString>
#include <memory>

namespace vorn::platform {

// A file written on a worker thread: each write is queued and done after the one before it, so
// the thread that writes never waits for the disk. The file is created (or truncated) by the
// first queued step. bytesToWrite() counts what is queued and not yet written; bytesWritten()
// is emitted on the writer's own thread as chunks reach the file. After a failed write every
// later write fails at once (-1) and finish() fails.
//
// Destroying the writer does not wait: queued writes still run and the file is closed after
// them. Await finish() (or close()) before touching the file.
class VORN_PLATFORM_API BackgroundFileWriter : public QIODevice {
  Q_OBJECT

 public:
  explicit BackgroundFileWriter(QString path, QObject* parent = nullptr);
  ~BackgroundFileWriter() override;

  // Write-only; queues the creation of the file.
  bool open(OpenMode mode) override;
  bool isSequential() const override { return true; }
  qint64 bytesToWrite() const override;

  // Waits for every queued write, then flushes and closes the file on the worker. Fails with
  // Error("<path>: <the file's error text>") when a write, the flush or the creation failed.
  QCoro::Task<void> finish();
  // Waits for every queued write and closes the file, whatever their outcome.
  QCoro::Task<void> discard();

 protected:
  qint64 readData(char* data, qint64 maxSize) override;
  qint64 writeData(const char* data, qint64 size) override;

 private:
  struct Shared;

  void queue(std::function<void(Shared&)> step);

  std::shared_ptr<Shared> shared_;
  QFuture<void> tail_;
};

}  // namespace vorn::platform
