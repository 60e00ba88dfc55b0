#pragma once

#include <QDebug>
#include <QString>

namespace vorn {

// A "弹幕: " line of the danmaku pieces on the debug console.
inline void danmakuConsole(const QString& line) { qDebug().noquote() << line; }

}  // namespace vorn
