// The file a download is written to: writes are queued to a worker and done in
// order, so the writing thread never waits for the file, and a failure reaches
// the later writes and the end.
#include "platform/storage/background_file_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn::platform {
namespace {

using testing::expectValue;
using testing::outcomeOf;

QByteArray chunk(int index) { return QByteArray(4096, static_cast<char>('a' + index % 26)); }

TEST(BackgroundFileWriterTest, WritesInOrderWithoutTheWritingThreadWaitingForTheFile) {
  QTemporaryDir folder;
  // A pipe: opening it for writing waits until someone reads, which here is only after the
  // writes were handed over.
  const QString path = folder.filePath(QStringLiteral("package.part"));
  ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);

  BackgroundFileWriter writer(path);
  ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
  QByteArray expected;
  for (int index = 0; index < 64; ++index) {
    ASSERT_EQ(writer.write(chunk(index)), 4096);
    expected += chunk(index);
  }
  EXPECT_GT(writer.bytesToWrite(), 0);

  QSignalSpy written(&writer, &QIODevice::bytesWritten);
  QFuture<QByteArray> reading = QtConcurrent::run([path] {
    QFile pipe(path);
    pipe.open(QIODevice::ReadOnly);
    return pipe.readAll();
  });
  expectValue(writer.finish());
  reading.waitForFinished();
  EXPECT_EQ(reading.result(), expected);
  EXPECT_EQ(writer.bytesToWrite(), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return written.size() == 64; }, testing::kWaitLimitMs));
}

TEST(BackgroundFileWriterTest, AFailedFileFailsTheLaterWritesAndTheEnd) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("missing/package.part"));
  BackgroundFileWriter writer(path);
  ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
  // Writes are taken until the failed creation is known.
  ASSERT_TRUE(QTest::qWaitFor([&] { return writer.write(chunk(0)) == -1; }, testing::kWaitLimitMs));
  EXPECT_TRUE(writer.errorString().startsWith(path + QStringLiteral(": "))) << writer.errorString().toStdString();
  EXPECT_EQ(outcomeOf(writer.finish()).rfind(path.toStdString() + ": ", 0), 0u);
}

}  // namespace
}  // namespace vorn::platform
