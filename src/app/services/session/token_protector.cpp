#include "app/services/session/token_protector.h"

#include <utility>

#include "app/services/session/key_file_token_protector.h"
#include "app/services/session/windows_token_protector.h"

namespace vorn {

namespace {
const QString kProtectedPrefix = QStringLiteral("protected:");
}

TokenProtector::TokenProtector(QString facility)
    : prefix_(kProtectedPrefix + facility + QLatin1Char(':')) {}

QString TokenProtector::protect(const QString& token) const {
  return prefix_ + QString::fromLatin1(seal(token.toUtf8()).toBase64());
}

std::optional<QString> TokenProtector::unprotect(const QString& stored) const {
  if (!isProtectedForm(stored)) return stored;
  if (!stored.startsWith(prefix_)) return std::nullopt;  // another facility's form
  const auto decoded = QByteArray::fromBase64Encoding(stored.mid(prefix_.size()).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  const std::optional<QByteArray> plain = open(*decoded);
  if (!plain) return std::nullopt;
  return QString::fromUtf8(*plain);
}

bool TokenProtector::isProtectedForm(const QString& stored) {
  return stored.startsWith(kProtectedPrefix);
}

std::unique_ptr<TokenProtector> makeSystemTokenProtector(const platform::StandardFolders& folders) {
#if defined(Q_OS_WIN)
  (void)folders;
  return std::make_unique<WindowsTokenProtector>();
#else
  return std::make_unique<KeyFileTokenProtector>(KeyFileTokenProtector::keyPath(folders));
#endif
}

}  // namespace vorn
