#include "app/utils/token_fingerprint.h"

#include <QCryptographicHash>

namespace vorn {

QString tokenFingerprint(const QString& token) {
  if (token.isEmpty()) return QStringLiteral("absent");
  const QByteArray digest = QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.toHex().left(16));
}

}  // namespace vorn
