// Sends one request through a window's API client and prints the opened
// reply, optionally signed in and listening to the notification socket: a
// check of the service and of the sealed transport from a terminal.
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "api_probe.h"
#include "probe_command_line.h"

namespace {

QCoro::Task<void> runAndQuit(vorn::probe::ApiProbe& probe, vorn::probe::ProbeOptions options) {
  const int code = co_await probe.run(std::move(options));
  QCoreApplication::exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  vorn::probe::ProbeOptions options = vorn::probe::ProbeCommandLine::parse(application);
  vorn::probe::ApiProbe probe(stdout, stderr);
  QTimer::singleShot(0, &application,
                     [&probe, &options] { runAndQuit(probe, std::move(options)); });
  return application.exec();
}
