#pragma once

#include <QLoggingCategory>
#include <QString>

namespace vorn {

// The player's debug-console lines ("vorn.player").
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)

// The key under which an address or a media signature appears in log lines
// and debug lines: the first 12 hex digits of its SHA-256, never the text.
QString playerTextKey(const QString& text);
// A stable key of an object's identity (its address, hashed).
QString playerIdentityKey(const void* object);

}  // namespace vorn
