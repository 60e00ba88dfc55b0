#pragma once

#include <QPointer>

#include "engine_view.h"
#include "platform/engine/method_channel.h"

namespace vorn::host {

// A host channel over the platform's method channel of one engine. The
// engine owns the channel; this object only serves and calls it.
class QtHostMethodChannel final : public HostMethodChannel {
 public:
  explicit QtHostMethodChannel(platform::MethodChannel* channel) : channel_(channel) {}
  ~QtHostMethodChannel() override;

  void SetMethodCallHandler(CallHandler handler) override;
  void InvokeMethod(const std::string& method) override;

 private:
  QPointer<platform::MethodChannel> channel_;
};

}  // namespace vorn::host
