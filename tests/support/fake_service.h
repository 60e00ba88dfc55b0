#pragma once

#include <QByteArray>
#include <QHttpServer>
#include <QObject>
#include <QString>
#include <memory>

namespace vorn::testing {

// An in-process service on 127.0.0.1 that speaks the client's protocol.
class FakeService : public QObject {
  Q_OBJECT

 public:
  FakeService();
  ~FakeService() override;

  // Listens on 127.0.0.1; port 0 picks a free one.
  bool listen(quint16 port = 0);
  quint16 port() const { return port_; }
  QString baseUrl() const;

  // The routes the demo service answers.
  void installDemoRoutes();

 private:
  std::unique_ptr<QHttpServer> server_;
  quint16 port_ = 0;
};

}  // namespace vorn::testing
