#include "platform/system/free_memory.h"

#include <QThreadPool>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A sanitized build allocates through the sanitizer's own allocator, and
// glibc's heap, which malloc_trim and mallopt walk and tune, is never set up:
// calling them there reads memory that is not glibc's (seen: a crash inside
// malloc_trim on a pool thread). Only an unsanitized glibc build tunes its heap.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__GLIBC__) && !defined(VORN_SANITIZER_ALLOCATOR)
#define VORN_TUNES_GLIBC_HEAP 1
#endif

namespace vorn::platform {

void returnFreeMemoryToSystem() {
#if defined(VORN_TUNES_GLIBC_HEAP)
  malloc_trim(0);
#endif
}

void returnFreeMemoryToSystemSoon() {
  QThreadPool::globalInstance()->start([] { returnFreeMemoryToSystem(); });
}

void limitAllocatorArenas() {
#if defined(VORN_TUNES_GLIBC_HEAP)
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace vorn::platform
