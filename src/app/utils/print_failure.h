#pragma once

#include <QDebug>
#include <QString>
#include <exception>

#include "platform/core/errors.h"

namespace vorn {

// Writes a failure that is only worth a debug line: `prefix`, then the
// error's text.
inline void printFailure(const QString& prefix, const std::exception_ptr& error) {
  qDebug().noquote() << prefix + platform::errorText(error);
}

}  // namespace vorn
