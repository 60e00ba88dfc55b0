#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

#include "support/fake_service.h"

namespace vorn::testing {

// Update packages and splash images on a fake service, made when installed:
//   /updates/setup.exe, setup.msi  installer-like blobs ("MZ", compound-file header)
//   /updates/archive.zip           a ZIP archive served as a package
//   /updates/short.exe             an "MZ" blob one byte under 64 KiB
//   /updates/redirect/same         302 to setup.exe on this service
//   /updates/redirect/other        302 to setup.exe at otherOrigin (when given)
//   /updates/redirect/none         302 without "Location"
//   /updates/hops/<n>              n redirects, then setup.exe
//   /updates/stall.exe             64 KiB of setup.exe, then silence
//   /updates/trickle.exe           setup.exe in 16 KiB pieces, `trickleInterval` apart
//   /updates/oversize.exe          declares one byte over 1 GiB
//   /updates/endless.exe           an "MZ" body without length that never ends
//   /updates/repeated-length.exe   setup.exe with "Content-Length" twice, 64 KiB of it, then
//                                  silence
//   /updates/endless-error.exe     404 with a body that never ends
//   /splash/image.png              the current splash image, with "etag" and "last-modified";
//                                  304 to a request that matches either
//   /splash/page.html              an HTML page
class UpdateRoutes {
 public:
  struct Options {
    QString otherOrigin;  // e.g. another service's base URL
    std::chrono::milliseconds trickleInterval{40};
  };

  UpdateRoutes(FakeService& service, Options options);

  const QByteArray& exe() const { return exe_; }
  const QByteArray& msi() const { return msi_; }
  QString url(const QString& path) const { return service_.url(path); }

  // Replaces the splash image; its tag and date change with it.
  void setSplashImage(const QByteArray& png);
  const QByteArray& splashImage() const { return splash_; }
  QByteArray splashTag() const;
  QByteArray splashDate() const;

  // Blobs of `size` bytes starting with `head`, filled with a repeatable pattern.
  static QByteArray blob(const QByteArray& head, qsizetype size, quint32 seed);
  // A small valid PNG of one colour.
  static QByteArray png(quint32 colour);

 private:
  void installPackages();
  void installRedirects();
  void installSplash();

  FakeService& service_;
  Options options_;
  QByteArray exe_;
  QByteArray msi_;
  QByteArray splash_;
  int splashVersion_ = 1;
};

}  // namespace vorn::testing
