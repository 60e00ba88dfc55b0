#pragma once

#include <QString>

namespace vorn {

// What diagnostics carry instead of a token: the first 16 lower-case hex
// digits of the SHA-256 of the token's UTF-8 bytes; "absent" for an empty token.
QString tokenFingerprint(const QString& token);

}  // namespace vorn
