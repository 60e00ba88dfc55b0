#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdio>
#include <memory>

#include "platform/core/json_fwd.h"
#include "probe_command_line.h"

namespace vorn::probe {

class ProbeHome;
class ProbeWindow;

// One run of the probe: the build settings with the environment's
// overrides, the probe's own state folder, a window's API side, the sign-in
// and the notification socket when asked for, one request, the report and
// the socket's messages. Exit codes: 0 when a reply came (any status the
// client takes as a reply), 1 otherwise (a refused sign-in included). A
// refused status (500 and above) still prints its reply on standard output,
// and its failure on standard error.
class ApiProbe {
 public:
  static constexpr int kReplied = 0;
  static constexpr int kFailed = 1;

  ApiProbe(std::FILE* out, std::FILE* err);
  // Destroy it after the event loop ended: the window's services may still
  // have work queued (log lines) when run() gives its result.
  ~ApiProbe();
  ApiProbe(const ApiProbe&) = delete;
  ApiProbe& operator=(const ApiProbe&) = delete;

  // Never fails: every failure is reported and gives kFailed. Once only.
  QCoro::Task<int> run(ProbeOptions options);

 private:
  void write(std::FILE* stream, const QByteArray& text) const;
  // Socket messages wait until the reply is printed, then go out at once.
  void onSocketMessage(const QString& type, const vorn::Json& data);
  void releaseSocketMessages();

  QList<QByteArray> heldMessages_;
  bool replyPrinted_ = false;

  std::FILE* out_;
  std::FILE* err_;
  std::unique_ptr<ProbeHome> home_;
  std::unique_ptr<ProbeWindow> window_;
};

}  // namespace vorn::probe
