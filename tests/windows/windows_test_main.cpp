// The Windows test program's entry: GoogleTest, or a helper role when the
// tests start the program again as a second process.
#include <gtest/gtest.h>

#include <QString>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "platform/storage/file_lock.h"
#include "platform/storage/file_lock_guard.h"
#include "windows_test_support.h"

namespace {

// Holds the lock of the file until its standard input ends; says "locked" or
// "busy" first.
int holdLock(const char* path) {
  auto guard = vorn::platform::FileLock::tryAcquire(QString::fromUtf8(path));
  std::cout << (guard.holdsLock() ? "locked" : "busy") << std::endl;
  std::string line;
  std::getline(std::cin, line);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], vorn::test::kHoldLockRole) == 0) return holdLock(argv[2]);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
