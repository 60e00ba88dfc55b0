#include "platform/async/fire_and_forget.h"

#include <QLoggingCategory>

#include "platform/core/errors.h"

namespace vorn::platform::detail {

namespace {
Q_LOGGING_CATEGORY(asyncLog, "vorn.async")
}  // namespace

void logDetachedFailure(const QString& label, std::exception_ptr error) {
  const QString what = errorText(error);
  if (label.isEmpty()) {
    qCWarning(asyncLog).noquote() << "unhandled failure of a detached task:" << what;
  } else {
    qCWarning(asyncLog).noquote() << "unhandled failure of" << label << "(detached):" << what;
  }
}

}  // namespace vorn::platform::detail
