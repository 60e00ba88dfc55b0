#include "platform/system/url_opener.h"

#include <QDesktopServices>

#include <utility>

namespace vorn::platform {

UrlOpener::UrlOpener() : launcher_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {}

UrlOpener::UrlOpener(Launcher launcher) : launcher_(std::move(launcher)) {}

bool UrlOpener::isOpenable(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) {
    return false;
  }
  const QString scheme = url.scheme().toLower();
  return scheme == QStringLiteral("http") || scheme == QStringLiteral("https");
}

bool UrlOpener::open(const QString& text) const {
  const QUrl url(text.trimmed(), QUrl::StrictMode);
  if (!isOpenable(url) || !launcher_) {
    return false;
  }
  return launcher_(url);
}

}  // namespace vorn::platform
