#include "platform/system/installer_file.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include "platform/core/errors.h"

#if defined(Q_OS_WIN)
#include <windows.h>

#include "platform/system/authenticode_check.h"
#endif

namespace vorn::platform {

#if defined(Q_OS_WIN)

namespace {

HANDLE asHandle(quintptr handle) { return reinterpret_cast<HANDLE>(handle); }

}  // namespace

bool InstallerFile::isSupported() { return true; }

InstallerFile::InstallerFile(const QString& path)
    : path_(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath())) {
  const HANDLE handle =
      CreateFileW(reinterpret_cast<LPCWSTR>(path_.utf16()), GENERIC_READ, FILE_SHARE_READ,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) handle_ = reinterpret_cast<quintptr>(handle);
}

InstallerFile::~InstallerFile() {
  if (handle_ != 0) CloseHandle(asHandle(handle_));
}

bool InstallerFile::isOpen() const { return handle_ != 0; }

qint64 InstallerFile::size() const {
  LARGE_INTEGER size{};
  if (handle_ == 0 || !GetFileSizeEx(asHandle(handle_), &size)) return -1;
  return size.QuadPart;
}

QByteArray InstallerFile::head(qint64 count) const {
  if (handle_ == 0 || count <= 0) return {};
  QByteArray bytes(static_cast<qsizetype>(count), Qt::Uninitialized);
  OVERLAPPED at{};  // offset 0, whatever the handle's position
  DWORD read = 0;
  if (!ReadFile(asHandle(handle_), bytes.data(), static_cast<DWORD>(count), &read, &at)) return {};
  bytes.truncate(static_cast<qsizetype>(read));
  return bytes;
}

bool InstallerFile::hasValidSignature(const QString& publisher) const {
  if (handle_ == 0) return false;
  return hasTrustedSignatureOf(path_.toStdWString(), asHandle(handle_), publisher.toStdWString());
}

QString InstallerFile::systemProgramPath(const QString& name) {
  wchar_t folder[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) throw Error("无法找到系统目录");
  return QString::fromWCharArray(folder, static_cast<int>(length)) + QLatin1Char('\\') + name;
}

#else

bool InstallerFile::isSupported() { return false; }

InstallerFile::InstallerFile(const QString& path) : path_(path) {}

InstallerFile::~InstallerFile() = default;

bool InstallerFile::isOpen() const { return false; }

qint64 InstallerFile::size() const { return -1; }

QByteArray InstallerFile::head(qint64) const { return {}; }

bool InstallerFile::hasValidSignature(const QString&) const { return false; }

QString InstallerFile::systemProgramPath(const QString& name) { return name; }

#endif

void InstallerFile::startDetached(const QString& program, const QStringList& arguments) {
  if (!QFileInfo(program).isAbsolute()) throw Error("安装程序路径必须是绝对路径");
  if (!QProcess::startDetached(program, arguments)) {
    throw Error(QStringLiteral("无法启动安装程序: %1").arg(QDir::toNativeSeparators(program)));
  }
}

}  // namespace vorn::platform
