#include "platform/http/request_options.h"

namespace vorn::platform {

QString RequestOptions::encodeQueryComponent(const QString& text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QString encoded;
  for (const char c : text.toUtf8()) {
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (unreserved) {
      encoded.append(QChar(byte));
    } else {
      encoded.append(QChar('%'));
      encoded.append(QChar(kHex[byte >> 4]));
      encoded.append(QChar(kHex[byte & 0x0F]));
    }
  }
  return encoded;
}

bool RequestOptions::isAbsoluteUrl(const QString& path) {
  return path.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
         path.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

QString RequestOptions::encodedQuery() const {
  QStringList pairs;
  for (const auto& [name, value] : query) {
    pairs.append(encodeQueryComponent(name) + QChar('=') + encodeQueryComponent(value));
  }
  return pairs.join(QChar('&'));
}

QUrl RequestOptions::url() const {
  QString address;
  if (isAbsoluteUrl(path)) {
    address = path;
  } else {
    if (baseUrl.isEmpty()) return {};
    address = baseUrl;
    if (!path.isEmpty()) {
      while (address.endsWith(QChar('/'))) address.chop(1);
      address += QChar('/') + (path.startsWith(QChar('/')) ? path.mid(1) : path);
    }
  }
  if (!query.empty()) {
    address += address.contains(QChar('?')) ? QChar('&') : QChar('?');
    address += encodedQuery();
  }
  return QUrl(address);
}

}  // namespace vorn::platform
