#include "platform/system/operating_system.h"

#include <QLocale>
#include <QSysInfo>

namespace vorn::platform {

namespace {

QString systemName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("linux");
#else
  return QSysInfo::kernelType();
#endif
}

QString systemVersion() {
  const QString product = QSysInfo::prettyProductName();
  const QString kernel = QSysInfo::kernelVersion();
  if (kernel.isEmpty() || product.contains(kernel)) return product;
  return product + QStringLiteral("; ") + kernel;
}

}  // namespace

OperatingSystem OperatingSystem::current() {
  return {systemName(), systemVersion(), QLocale::system().name()};
}

}  // namespace vorn::platform
