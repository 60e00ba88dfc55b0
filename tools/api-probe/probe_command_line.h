#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "platform/http/request_options.h"

namespace vorn::probe {

// What one run of the probe does.
struct ProbeOptions {
  platform::RequestOptions request;
  // --login NAME PASSWORD: sign in first, as the sign-in panel does.
  std::optional<std::pair<QString, QString>> login;
  // --listen SECONDS: open the notification socket before the request and
  // print its messages for that long after the reply.
  std::optional<int> listenSeconds;
};

// The probe's command line: vorn-api-probe [--login NAME PASSWORD]
// [--listen SECONDS] METHOD PATH [JSON-BODY], --help.
class ProbeCommandLine {
 public:
  // What the arguments ask for. Shows the help and ends the process (exit 0)
  // for --help; reports a usage error on standard error and ends the process
  // (exit 1) for anything else it cannot take.
  static ProbeOptions parse(const QCoreApplication& application);
  // Takes --login NAME PASSWORD and --listen SECONDS out of the arguments
  // (the program name first); fails with platform::InvalidArgumentError for
  // a missing value or a SECONDS that is not a whole number from 0 to 3600.
  static ProbeOptions takeSessionOptions(QStringList& arguments);
};

}  // namespace vorn::probe
