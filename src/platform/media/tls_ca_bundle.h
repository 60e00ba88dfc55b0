#pragma once

#include <QString>

namespace vorn::platform {

// The file of certificate authorities the media engine checks https servers against, or
// "" when it needs none of ours. Linux: the file SSL_CERT_FILE names when it exists, else the
// first distribution bundle found; Windows: "" (the engine's TLS there checks against the
// system's certificate store and reads no file).
QString tlsCaBundle();

}  // namespace vorn::platform
