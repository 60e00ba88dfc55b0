#pragma once

#include <QString>

#include "platform/core/errors.h"

namespace vorn {

// The service does not accept this client's keys (the exchange reply's code
// 4006). Never retried.
class KeyMismatchException : public platform::Error {
 public:
  explicit KeyMismatchException(const QString& code)
      : platform::Error(QStringLiteral("KeyMismatchException: ") + code), code_(code) {}

  const QString& code() const { return code_; }

 private:
  QString code_;
};

}  // namespace vorn
