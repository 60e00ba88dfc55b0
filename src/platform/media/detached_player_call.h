#pragma once

#include <qcoro/qcorotask.h>

#include <QDebug>
#include <QString>
#include <exception>

namespace vorn::platform {

// Awaits an engine call that the caller started on its own and does not wait
// for: its failure is only worth a debug line, "播放器 <action>失败: <reason>".
inline QCoro::Task<void> runDetachedPlayerCall(QCoro::Task<void> task, QString action) {
  try {
    co_await task;
  } catch (const std::exception& error) {
    qDebug().noquote()
        << QStringLiteral("播放器 %1失败: %2").arg(action, QString::fromUtf8(error.what()));
  }
}

}  // namespace vorn::platform
