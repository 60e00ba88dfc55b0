#pragma once

#include <QMap>
#include <QString>

namespace vorn::platform {

inline constexpr const char* kUnsupportedAddressError = "unsupported media address";
inline constexpr const char* kInvalidHeaderError = "invalid HTTP header";

// What the engine is given for a media address: an http or https address as
// it stands except that " < > ^ ` { | } are percent-encoded, the local path of
// a file address or of an absolute path. Fails with
// InvalidArgumentError(kUnsupportedAddressError) for anything else (other
// schemes, spaces or control characters, no host, an address invalid even
// with those characters encoded).
QString engineMediaAddress(const QString& address);

// The header fields as "Name: value" lines. Fails with
// InvalidArgumentError(kInvalidHeaderError) for an empty name, a name with ":"
// or a name or value with CR, LF or NUL.
QStringList engineHeaderFields(const QMap<QString, QString>& headers);

// Replaces every address ("scheme://...") in a log text by "[REDACTED_URL]"
// and every other query ("?..." right after a path) by "?[REDACTED]".
QString maskAddresses(const QString& text);

}  // namespace vorn::platform
