#include "platform/system/thread_exit_safety.h"

#include <QByteArray>
#include <QtGlobal>

namespace vorn::platform {

void keepThreadExitsSafe() {
#if defined(Q_OS_WIN) && defined(__MINGW32__)
  // Read once, at the first pattern Qt optimizes.
  qputenv("QT_ENABLE_REGEXP_JIT", QByteArrayLiteral("0"));
#endif
}

}  // namespace vorn::platform
