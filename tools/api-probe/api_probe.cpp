#include "api_probe.h"

#include <memory>

#include "app/config/build_settings.h"
#include "platform/async/delay.h"
#include "platform/core/json.h"
#include "probe_home.h"
#include "probe_report.h"
#include "probe_window.h"

namespace vorn::probe {

ApiProbe::ApiProbe(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

ApiProbe::~ApiProbe() = default;

QCoro::Task<int> ApiProbe::run(ProbeOptions options) {
  ProbeWindow* window = nullptr;
  try {
    const BuildSettings settings = BuildSettings::fromEnvironment();
    home_ = std::make_unique<ProbeHome>();
    window_ = std::make_unique<ProbeWindow>(settings, home_->folders());
    window = window_.get();
  } catch (...) {
    write(err_, ProbeReport::failureText(std::current_exception(), SafeErrorKind::configuration));
    co_return kFailed;
  }

  std::exception_ptr failure;
  try {
    co_await window->start();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    write(err_, ProbeReport::failureText(failure, SafeErrorKind::network));
    co_return kFailed;
  }

  if (options.login) {
    try {
      co_await window->login(options.login->first, options.login->second);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      write(err_, ProbeReport::failureText(failure, SafeErrorKind::authentication));
      co_return kFailed;
    }
  }

  if (options.listenSeconds) {
    const ProbeWindow::SocketListener listener = [this](const QString& type, const Json& data) {
      onSocketMessage(type, data);
    };
    const bool opened = co_await window->listen(listener);
    if (!opened) write(err_, "vorn-api-probe: the notification socket did not open\n");
  }

  int code = kFailed;
  try {
    const platform::HttpResponse reply = co_await window->send(std::move(options.request));
    write(out_, ProbeReport::replyText(reply));
    code = kReplied;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (const auto reply = ProbeReport::replyOf(failure)) {
      write(out_, ProbeReport::replyText(*reply));
    }
    write(err_, ProbeReport::failureText(failure, ProbeReport::requestFailureKind(failure)));
  }

  if (options.listenSeconds) {
    releaseSocketMessages();
    co_await platform::delay(std::chrono::seconds(*options.listenSeconds));
  }
  co_return code;
}

void ApiProbe::onSocketMessage(const QString& type, const Json& data) {
  const QByteArray line =
      "WS " + type.toUtf8() + ' ' + QByteArray::fromStdString(data.dump()) + '\n';
  if (replyPrinted_) {
    write(out_, line);
  } else {
    heldMessages_.append(line);
  }
}

void ApiProbe::releaseSocketMessages() {
  replyPrinted_ = true;
  for (const QByteArray& line : heldMessages_) write(out_, line);
  heldMessages_.clear();
}

void ApiProbe::write(std::FILE* stream, const QByteArray& text) const {
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
  std::fflush(stream);
}

}  // namespace vorn::probe
