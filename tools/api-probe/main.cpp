// Sends one request through a window's API client and prints the opened
// reply: a check of the service and of the sealed transport from a terminal.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "api_probe.h"
#include "probe_command_line.h"

namespace {

QCoro::Task<void> runAndQuit(vorn::probe::ApiProbe& probe, vorn::platform::RequestOptions request) {
  const int code = co_await probe.run(std::move(request));
  QCoreApplication::exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  vorn::platform::RequestOptions request = vorn::probe::ProbeCommandLine::parse(application);
  vorn::probe::ApiProbe probe(stdout, stderr);
  QTimer::singleShot(0, &application,
                     [&probe, &request] { runAndQuit(probe, std::move(request)); });
  return application.exec();
}
