#include "app/services/session/windows_token_protector.h"

#if defined(Q_OS_WIN)

// wincrypt.h needs the types of windows.h first.
#include <windows.h>
#include <wincrypt.h>

#include "platform/core/errors.h"

namespace vorn {

namespace {

DATA_BLOB blobOf(const QByteArray& bytes) {
  DATA_BLOB blob;
  blob.cbData = static_cast<DWORD>(bytes.size());
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData()));
  return blob;
}

QByteArray takeBlob(DATA_BLOB& blob) {
  QByteArray bytes(reinterpret_cast<const char*>(blob.pbData), static_cast<qsizetype>(blob.cbData));
  ::LocalFree(blob.pbData);
  return bytes;
}

}  // namespace

WindowsTokenProtector::WindowsTokenProtector() : TokenProtector(QStringLiteral("dpapi")) {}

QByteArray WindowsTokenProtector::seal(const QByteArray& plain) const {
  DATA_BLOB input = blobOf(plain);
  DATA_BLOB output{};
  if (!::CryptProtectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                          &output)) {
    throw platform::Error(QStringLiteral("cannot protect the token: ") +
                          qt_error_string(static_cast<int>(::GetLastError())));
  }
  return takeBlob(output);
}

std::optional<QByteArray> WindowsTokenProtector::open(const QByteArray& sealed) const {
  DATA_BLOB input = blobOf(sealed);
  DATA_BLOB output{};
  if (!::CryptUnprotectData(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &output)) {
    return std::nullopt;
  }
  return takeBlob(output);
}

}  // namespace vorn

#endif
