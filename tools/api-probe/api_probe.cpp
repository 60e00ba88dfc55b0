#include "api_probe.h"

#include <memory>

#include "app/config/build_settings.h"
#include "probe_home.h"
#include "probe_report.h"
#include "probe_window.h"

namespace vorn::probe {

ApiProbe::ApiProbe(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}

ApiProbe::~ApiProbe() = default;

QCoro::Task<int> ApiProbe::run(platform::RequestOptions request) {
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

  try {
    const platform::HttpResponse reply = co_await window->send(std::move(request));
    write(out_, ProbeReport::replyText(reply));
    co_return kReplied;
  } catch (...) {
    failure = std::current_exception();
  }
  if (const auto reply = ProbeReport::replyOf(failure)) write(out_, ProbeReport::replyText(*reply));
  write(err_, ProbeReport::failureText(failure, ProbeReport::requestFailureKind(failure)));
  co_return kFailed;
}

void ApiProbe::write(std::FILE* stream, const QByteArray& text) const {
  std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
  std::fflush(stream);
}

}  // namespace vorn::probe
