#pragma once

// The Authenticode check of an installer before it is started (Windows). Qt-free (wide
// strings), so that the Windows host's mingw-w64 project can build and test it under Wine.

#include <string>

namespace vorn::platform {

// Whether a signer whose subject's common name is `signer` is the expected `publisher`: the
// same text exactly, and a publisher is named at all.
bool isExpectedPublisher(const std::wstring& signer, const std::wstring& publisher);

#if defined(_WIN32)
// Whether the file at `path` (held open as `file`, a HANDLE) carries an Authenticode signature
// that verifies up to a trusted root, with no certificate of the chain revoked (revocation is
// checked for the whole chain; an unknown status fails), and whose signer's subject common
// name is `publisher`.
bool hasTrustedSignatureOf(const std::wstring& path, void* file, const std::wstring& publisher);
#endif

}  // namespace vorn::platform
