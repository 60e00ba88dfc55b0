// A program that installs the crash writer into the folder given as its first
// argument and then dies the way the second argument names. Built without
// sanitizers, whose own handlers would answer first.
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "host/linux/crash_writer.h"

namespace {

volatile int* volatile nowhere = nullptr;

[[gnu::noinline]] void writeThroughNull() { *nowhere = 1; }

[[gnu::noinline]] int recurse(int depth) {
  volatile char frame[512];
  frame[0] = static_cast<char>(depth);
  return recurse(depth + 1) + frame[0];
}

void twoThreadsAtOnce() {
  pthread_barrier_t start;
  pthread_barrier_init(&start, nullptr, 2);
  auto crash = [&start] {
    pthread_barrier_wait(&start);
    writeThroughNull();
  };
  std::thread first(crash);
  std::thread second(crash);
  first.join();
  second.join();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || !vorn::host::installCrashWriter(argv[1])) return 2;
  const char* how = argv[2];
  if (std::strcmp(how, "null-write") == 0) writeThroughNull();
  if (std::strcmp(how, "abort") == 0) std::abort();
  if (std::strcmp(how, "recursion") == 0) return recurse(0);
  if (std::strcmp(how, "two-threads") == 0) twoThreadsAtOnce();
  if (std::strcmp(how, "wait") == 0) pause();
  return 3;
}
