#include "platform/media/system_display_awake.h"

#include <QCoreApplication>
#include <optional>

#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif
#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace vorn::platform {

#if defined(Q_OS_LINUX)
namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

QDBusConnection busAt(const QString& address) {
  if (address.isEmpty()) return QDBusConnection::sessionBus();
  return QDBusConnection::connectToBus(address, QStringLiteral("vorn-display-awake-") + address);
}

// The inhibition's cookie arrives after the call; a hold ended before that
// un-inhibits once the cookie is known.
struct Inhibition {
  QString busAddress;
  bool ended = false;
  std::optional<uint> cookie;

  void unInhibit() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("UnInhibit"));
    call << *cookie;
    busAt(busAddress).asyncCall(call);
  }
};

}  // namespace

class SystemDisplayAwake::LinuxHold final : public DisplayAwake::Hold {
 public:
  LinuxHold(const QString& applicationName, const QString& busAddress, const QString& reason)
      : inhibition_(std::make_shared<Inhibition>()) {
    inhibition_->busAddress = busAddress;
    QDBusConnection bus = busAt(busAddress);
    if (!bus.isConnected()) return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Inhibit"));
    call << applicationName << reason;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [inhibition = inhibition_](QDBusPendingCallWatcher* finished) {
                       finished->deleteLater();
                       const QDBusPendingReply<uint> reply = *finished;
                       if (reply.isError()) return;
                       inhibition->cookie = reply.value();
                       if (inhibition->ended) inhibition->unInhibit();
                     });
  }

  ~LinuxHold() override {
    inhibition_->ended = true;
    if (inhibition_->cookie) inhibition_->unInhibit();
  }

 private:
  std::shared_ptr<Inhibition> inhibition_;
};
#endif

#if defined(Q_OS_WIN)
class SystemDisplayAwake::WindowsHold final : public DisplayAwake::Hold {
 public:
  explicit WindowsHold(std::shared_ptr<SystemDisplayAwake> owner) : owner_(std::move(owner)) {
    if (owner_->windowsHolds_++ == 0) {
      SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED);
    }
  }
  ~WindowsHold() override {
    if (--owner_->windowsHolds_ == 0) SetThreadExecutionState(ES_CONTINUOUS);
  }

 private:
  std::shared_ptr<SystemDisplayAwake> owner_;
};
#endif

namespace {

class NoHold final : public DisplayAwake::Hold {};

}  // namespace

SystemDisplayAwake::SystemDisplayAwake(QString applicationName, QString busAddress)
    : applicationName_(std::move(applicationName)), busAddress_(std::move(busAddress)) {}

std::unique_ptr<DisplayAwake::Hold> SystemDisplayAwake::hold(const QString& reason) {
#if defined(Q_OS_LINUX)
  return std::make_unique<LinuxHold>(applicationName_, busAddress_, reason);
#elif defined(Q_OS_WIN)
  Q_UNUSED(reason);
  return std::make_unique<WindowsHold>(shared_from_this());
#else
  Q_UNUSED(reason);
  return std::make_unique<NoHold>();
#endif
}

std::shared_ptr<DisplayAwake> DisplayAwake::system() {
  static const std::shared_ptr<DisplayAwake> instance = std::make_shared<SystemDisplayAwake>(
      QCoreApplication::applicationName().isEmpty() ? QStringLiteral("vorn")
                                                    : QCoreApplication::applicationName());
  return instance;
}

}  // namespace vorn::platform
