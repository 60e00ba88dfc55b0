#include "support/media/private_session_bus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace vorn::testing {

PrivateSessionBus::PrivateSessionBus() {
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"),
                 QStringLiteral("--print-address=1")});
  if (!daemon_.waitForStarted(5000)) return;
  while (daemon_.state() == QProcess::Running && !daemon_.canReadLine()) {
    if (!daemon_.waitForReadyRead(5000)) return;
  }
  address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  connectionName_ = QStringLiteral("vorn-test-screensaver");
}

PrivateSessionBus::~PrivateSessionBus() {
  if (!connectionName_.isEmpty()) QDBusConnection::disconnectFromBus(connectionName_);
  daemon_.terminate();
  daemon_.waitForFinished(3000);
}

bool PrivateSessionBus::serveScreenSaver() {
  if (!isRunning()) return false;
  QDBusConnection bus = QDBusConnection::connectToBus(address_, connectionName_);
  return bus.isConnected() && bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
         bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"),
                            QStringLiteral("org.freedesktop.ScreenSaver"), this,
                            QDBusConnection::ExportAllSlots);
}

uint PrivateSessionBus::Inhibit(const QString& applicationName, const QString& reason) {
  calls_.append(QStringLiteral("Inhibit %1: %2").arg(applicationName, reason));
  const uint cookie = nextCookie_++;
  inhibitions_.insert(cookie, reason);
  return cookie;
}

void PrivateSessionBus::UnInhibit(uint cookie) {
  calls_.append(QStringLiteral("UnInhibit %1").arg(cookie));
  inhibitions_.remove(cookie);
}

}  // namespace vorn::testing
