#include "platform/media/media_address.h"

#include <QDir>
#include <QRegularExpression>
#include <QUrl>

#include "platform/core/errors.h"

namespace vorn::platform {
namespace {

bool hasControlOrSpace(const QString& text) {
  for (QChar c : text) {
    if (c.unicode() <= 0x20 || c.unicode() == 0x7F) return true;
  }
  return false;
}

bool hasLineBreakOrNul(const QString& text) {
  return text.contains(QChar(u'\r')) || text.contains(QChar(u'\n')) || text.contains(QChar(u'\0'));
}

[[noreturn]] void unsupported() { throw InvalidArgumentError(kUnsupportedAddressError); }

// Characters that are not allowed anywhere in an address but that signed CDN
// addresses carry: they go to the engine percent-encoded, everything else as
// it stands (a signature may cover the exact bytes).
QString encodeDisallowed(const QString& address) {
  static const QString disallowed = QStringLiteral("\"<>^`{|}");
  QString encoded;
  encoded.reserve(address.size());
  for (QChar c : address) {
    if (disallowed.contains(c)) {
      encoded += QLatin1Char('%') + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0');
    } else {
      encoded += c;
    }
  }
  return encoded;
}

// A local path; UNC-style "//" paths would reach network shares.
QString checkedLocalPath(const QString& path) {
  if (!QDir::isAbsolutePath(path) || path.startsWith(QStringLiteral("//")) ||
      path.startsWith(QStringLiteral("\\\\")) || hasLineBreakOrNul(path)) {
    unsupported();
  }
  return path;
}

}  // namespace

QString engineMediaAddress(const QString& address) {
  if (address.contains(QChar(u'\0'))) unsupported();
  const int separator = address.indexOf(QStringLiteral("://"));
  if (separator > 0) {
    const QString scheme = address.left(separator).toLower();
    if (scheme == u"http" || scheme == u"https") {
      // The address goes on the request line: no spaces or control
      // characters, and it must name a host.
      if (hasControlOrSpace(address)) unsupported();
      const QString encoded = encodeDisallowed(address);
      const QUrl url(encoded, QUrl::StrictMode);
      if (!url.isValid() || url.host().isEmpty()) unsupported();
      return encoded;
    }
    if (scheme == u"file") {
      const QUrl url(address);
      if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty()) unsupported();
      return checkedLocalPath(url.toLocalFile());
    }
    unsupported();
  }
  return checkedLocalPath(address);
}

QStringList engineHeaderFields(const QMap<QString, QString>& headers) {
  QStringList fields;
  for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
    const QString& name = it.key();
    if (name.trimmed().isEmpty() || name.contains(QChar(u':')) || hasLineBreakOrNul(name) ||
        hasLineBreakOrNul(it.value())) {
      throw InvalidArgumentError(kInvalidHeaderError);
    }
    fields.append(name + QStringLiteral(": ") + it.value());
  }
  return fields;
}

QString maskAddresses(const QString& text) {
  static const QRegularExpression address(
      QStringLiteral(R"([A-Za-z][A-Za-z0-9+.\-]*://[^\s"'<>]+)"));
  // A query after a path without its address, as on a request line
  // ("GET /v.mp4?sig=... HTTP/1.1"): signed queries are credentials.
  static const QRegularExpression query(QStringLiteral(R"((?<=\S)\?[^\s"'<>]+)"));
  QString masked = text;
  masked.replace(address, QStringLiteral("[REDACTED_URL]"));
  masked.replace(query, QStringLiteral("?[REDACTED]"));
  return masked;
}

}  // namespace vorn::platform
