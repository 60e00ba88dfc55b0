#include "app/services/session/auth_session.h"

#include <QUrl>

#include "app/utils/token_fingerprint.h"

namespace vorn {

QString AuthSession::key(const QString& prefix) const {
  // QUrl leaves A-Z a-z 0-9 - . _ ~ as they are; encodeURIComponent also keeps ! * ' ( ).
  const QByteArray encoded = QUrl::toPercentEncoding(account, QByteArrayLiteral("!*'()"));
  return prefix + QLatin1Char('_') + QString::fromLatin1(encoded);
}

QString AuthSession::accountOf(const std::optional<QString>& accessToken,
                               const std::optional<QString>& userId) {
  const QString token = accessToken.value_or(QString()).trimmed();
  if (token.isEmpty()) return QStringLiteral("guest");
  const QString user = userId.value_or(QString()).trimmed();
  if (!user.isEmpty()) return user;
  return QStringLiteral("token:") + tokenFingerprint(token);
}

}  // namespace vorn
