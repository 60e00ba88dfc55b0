#include "platform/system/free_memory.h"

#include <QThreadPool>
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorn::platform {

void returnFreeMemoryToSystem() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

void returnFreeMemoryToSystemSoon() {
  QThreadPool::globalInstance()->start([] { returnFreeMemoryToSystem(); });
}

void limitAllocatorArenas() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
}

}  // namespace vorn::platform
