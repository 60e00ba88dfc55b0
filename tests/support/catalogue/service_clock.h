#pragma once

#include <QDateTime>
#include <chrono>

namespace vorn::testing {

// The catalogue's notion of now: the real time, moved forward by tests that
// want tokens, captchas or QR codes to expire.
class ServiceClock {
 public:
  QDateTime now() const { return QDateTime::currentDateTimeUtc().addMSecs(offset_.count()); }
  void advance(std::chrono::milliseconds by) { offset_ += by; }

 private:
  std::chrono::milliseconds offset_{0};
};

}  // namespace vorn::testing
