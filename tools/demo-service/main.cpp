// A local service with sample content that speaks the client's protocol, so
// the program runs on one machine. Listens on loopback only.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "support/fake_service.h"

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  QCommandLineParser parser;
  parser.addHelpOption();
  QCommandLineOption portOption("port", "Port to listen on (127.0.0.1).", "port", "18480");
  QCommandLineOption dataDirOption("data-dir", "Folder for generated sample media.", "dir");
  parser.addOption(portOption);
  parser.addOption(dataDirOption);
  parser.process(application);

  bool ok = false;
  const auto port = static_cast<quint16>(parser.value(portOption).toUShort(&ok));
  if (!ok) {
    std::fprintf(stderr, "vorn-demo-service: bad port\n");
    return 2;
  }
  vorn::testing::FakeService service;
  service.installDemoRoutes();
  if (!service.listen(port)) {
    std::fprintf(stderr, "vorn-demo-service: cannot listen on 127.0.0.1:%u\n", port);
    return 1;
  }
  std::printf("vorn-demo-service listening on %s\n", qPrintable(service.baseUrl()));
  std::fflush(stdout);
  return application.exec();
}
