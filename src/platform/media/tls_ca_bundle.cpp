#include "platform/media/tls_ca_bundle.h"

#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>

namespace vorn::platform {

namespace {

bool isReadableFile(const QString& path) {
  const QFileInfo file(path);
  return file.isFile() && file.isReadable();
}

}  // namespace

QString tlsCaBundle() {
#if defined(Q_OS_WIN)
  return {};
#else
  const QString named = qEnvironmentVariable("SSL_CERT_FILE");
  if (!named.isEmpty() && isReadableFile(named)) return named;
  // Debian and Ubuntu, Fedora and RHEL, openSUSE, Alpine, RHEL's extracted store.
  static const QStringList bundles = {
      QStringLiteral("/etc/ssl/certs/ca-certificates.crt"),
      QStringLiteral("/etc/pki/tls/certs/ca-bundle.crt"),
      QStringLiteral("/etc/ssl/ca-bundle.pem"),
      QStringLiteral("/etc/ssl/cert.pem"),
      QStringLiteral("/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"),
  };
  for (const QString& bundle : bundles) {
    if (isReadableFile(bundle)) return bundle;
  }
  return {};
#endif
}

}  // namespace vorn::platform
