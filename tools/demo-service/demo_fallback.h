#pragma once

#include <QElapsedTimer>
#include <QString>

namespace vorn::testing {
class FakeService;
}

// What the demo service offers when its configuration is unavailable: the
// fallback page at the build's fallback address, and a configuration document
// that is refused (503) for the first seconds after start, so the client
// shows its fallback screen and can reconnect.
class DemoFallback {
 public:
  DemoFallback(vorn::testing::FakeService& service, const QString& fallbackUrl,
               const QString& configUrl, int refuseConfigSeconds);

  static QByteArray fallbackPage();

 private:
  void serveConfigAt(const QString& path);

  vorn::testing::FakeService& service_;
  QElapsedTimer uptime_;
  qint64 refuseForMs_;
};
