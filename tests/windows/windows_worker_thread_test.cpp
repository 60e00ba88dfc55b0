// Worker threads come and go (a thread pool ends a thread that has been idle
// for half a minute). What a thread kept for matching patterns (the log
// helpers' and Qt's own) must end with it and leave the heap as it was, while
// other threads go on allocating: with the runtime's order of teardown (see
// thread_exit_safety.h) the program corrupted its heap, or hung at its end.
#include <gtest/gtest.h>
#include <windows.h>

#include <QString>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

#include "app/services/log/diagnostic_log_files.h"
#include "app/utils/log_masking.h"

namespace vorn {
namespace {

bool processHeapsValid() {
  std::vector<HANDLE> heaps(GetProcessHeaps(0, nullptr));
  heaps.resize(GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data()));
  for (HANDLE heap : heaps) {
    if (!HeapValidate(heap, 0, nullptr)) return false;
  }
  return true;
}

// Small blocks freed and taken again all the time, as the window's thread
// does while it paints.
class AllocationChurn {
 public:
  AllocationChurn()
      : thread_(QThread::create([this] {
          while (!stop_) {
            std::vector<std::unique_ptr<char[]>> blocks;
            for (int i = 0; i < 64; ++i) blocks.emplace_back(new char[8 + i % 56]);
            blocks.clear();
            SwitchToThread();  // the heap's lock is not fair: others get their turn
          }
        })) {
    thread_->start();
  }
  ~AllocationChurn() {
    stop_ = true;
    thread_->wait();
  }

 private:
  std::atomic<bool> stop_{false};
  std::unique_ptr<QThread> thread_;
};

TEST(WindowsWorkerThreads, ThreadsThatUsedTheLogPatternsEndWithTheHeapIntact) {
  constexpr int kThreads = 100;
  std::atomic<int> masked{0};
  {
    AllocationChurn churn;
    for (int round = 0; round < kThreads; ++round) {
      std::unique_ptr<QThread> worker(QThread::create([&masked] {
        const QString line = sanitizeForLog(
            QStringLiteral("GET https://example.test/list?token=abc Authorization: Bearer xyz"));
        const bool named = isDiagnosticLogFileName(QStringLiteral("zelk-2026-12-16.log.3")) &&
                           diagnosticLogSortKey(QStringLiteral("zelk-2026-12-16.log.3")) !=
                               QStringLiteral("zelk-2026-12-16.log.3");
        if (!line.contains(QStringLiteral("abc")) && !line.contains(QStringLiteral("xyz")) &&
            named) {
          ++masked;
        }
      }));
      worker->start();
      ASSERT_TRUE(worker->wait(10000));
    }
  }
  EXPECT_EQ(masked.load(), kThreads);
  EXPECT_TRUE(processHeapsValid());
}

}  // namespace
}  // namespace vorn
