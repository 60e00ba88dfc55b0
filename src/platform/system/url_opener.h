#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace vorn::platform {

// Opens web addresses with the system's default handler. Only a text that
// parses as a URL with the scheme http or https and a host gets through:
// addresses from the server must not start local files or other programs.
class UrlOpener {
 public:
  // Hands an accepted URL to the system; true when the system took it.
  using Launcher = std::function<bool(const QUrl&)>;

  // By default QDesktopServices::openUrl.
  UrlOpener();
  explicit UrlOpener(Launcher launcher);

  // True when `url` is one this opener would hand to the system.
  static bool isOpenable(const QUrl& url);

  // Opens `text` when it is openable; anything else is ignored. True when
  // the system took it.
  bool open(const QString& text) const;

 private:
  Launcher launcher_;
};

}  // namespace vorn::platform
