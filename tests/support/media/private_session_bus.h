#pragma once

#include <QMap>
#include <QObject>
#include <QProcess>
#include <QString>

namespace vorn::testing {

// A dbus-daemon of the test's own, with a stand-in of the desktop's
// org.freedesktop.ScreenSaver service that records inhibitions.
class PrivateSessionBus : public QObject {
  Q_OBJECT

 public:
  PrivateSessionBus();
  ~PrivateSessionBus() override;

  bool isRunning() const { return !address_.isEmpty(); }
  QString address() const { return address_; }
  // Starts the screen saver stand-in on the bus.
  bool serveScreenSaver();

  // Live inhibitions, by cookie.
  QMap<uint, QString> inhibitions() const { return inhibitions_; }
  QStringList calls() const { return calls_; }

 public slots:
  uint Inhibit(const QString& applicationName, const QString& reason);
  void UnInhibit(uint cookie);

 private:
  QProcess daemon_;
  QString address_;
  QString connectionName_;
  QMap<uint, QString> inhibitions_;
  QStringList calls_;
  uint nextCookie_ = 1;
};

}  // namespace vorn::testing
