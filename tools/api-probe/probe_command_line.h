#pragma once

#include <QCoreApplication>

#include "platform/http/request_options.h"

namespace vorn::probe {

// The probe's command line: vorn-api-probe METHOD PATH [JSON-BODY], --help.
class ProbeCommandLine {
 public:
  // The request the arguments name. Shows the help and ends the process
  // (exit 0) for --help; reports a usage error on standard error and ends the
  // process (exit 1) for anything else it cannot take.
  static platform::RequestOptions parse(const QCoreApplication& application);
};

}  // namespace vorn::probe
