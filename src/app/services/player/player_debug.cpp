#include "app/services/player/player_debug.h"

#include <QCryptographicHash>

namespace vorn {

Q_LOGGING_CATEGORY(lcPlayer, "vorn.player")

QString playerTextKey(const QString& text) {
  const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.toHex().left(12));
}

QString playerIdentityKey(const void* object) {
  const auto address = reinterpret_cast<quintptr>(object);
  const QByteArray bytes(reinterpret_cast<const char*>(&address), sizeof(address));
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(12));
}

}  // namespace vorn
