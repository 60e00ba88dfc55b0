#pragma once

#include <QString>
#include "platform/core/json.h"

namespace vorn {

// The "strategy" object of the configuration document. Its members are
// type-tested; nothing uses their values (servers are tried in document order).
struct Strategy {
  QString mode;
  QString fallback;
  bool autoSwitch = false;
  qint64 healthCheckIntervalMs = 0;

  static Strategy fromJson(const vorn::Json& json, const QString& where);
};

}  // namespace vorn
