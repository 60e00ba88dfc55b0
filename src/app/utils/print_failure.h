#pragma once

#include <qcoro/qcorotask.h>

#include <QDebug>
#include <QString>
#include <exception>

#include "platform/async/noted_step.h"
#include "platform/core/errors.h"

namespace vorn {

// Writes a failure that is only worth a debug line: `prefix`, then the
// error's text.
inline void printFailure(const QString& prefix, const std::exception_ptr& error) {
  qDebug().noquote() << prefix + platform::errorText(error);
}

// Awaits a step its caller goes on from; a failure is printed after `prefix`
// while `alive` holds. Gives whether the step ended well.
inline QCoro::Task<bool> printFailureOf(QCoro::Task<void> step, QString prefix,
                                        platform::AliveToken alive) {
  const auto print = [prefix](std::exception_ptr error) { printFailure(prefix, error); };
  QCoro::Task<bool> noting = platform::noteFailureOf(std::move(step), std::move(alive), print);
  co_return co_await std::move(noting);
}

}  // namespace vorn
