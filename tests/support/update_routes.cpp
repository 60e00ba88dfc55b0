#include "support/update_routes.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

namespace vorn::testing {
namespace {

const QByteArray kCompoundFileHeader = QByteArray::fromHex("D0CF11E0A1B11AE1");
constexpr qsizetype kPackageSize = 300 * 1024;
constexpr qint64 kOneGiB = qint64{1} << 30;

FakeReply binary(const QByteArray& body) {
  return FakeReply::text(body, 200, "application/octet-stream");
}

}  // namespace

UpdateRoutes::UpdateRoutes(FakeService& service, Options options)
    : service_(service), options_(std::move(options)) {
  exe_ = blob("MZ", kPackageSize, 1);
  msi_ = blob(kCompoundFileHeader, kPackageSize + 4096, 2);
  splash_ = png(0xFF3366AA);
  installPackages();
  installRedirects();
  installSplash();
}

QByteArray UpdateRoutes::blob(const QByteArray& head, qsizetype size, quint32 seed) {
  QByteArray bytes = head;
  bytes.reserve(size);
  quint32 state = seed * 2654435761u + 1;
  while (bytes.size() < size) {
    state = state * 1664525u + 1013904223u;
    bytes.append(static_cast<char>(state >> 24));
  }
  bytes.truncate(size);
  return bytes;
}

QByteArray UpdateRoutes::png(quint32 colour) {
  QImage image(8, 8, QImage::Format_ARGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

void UpdateRoutes::installPackages() {
  service_.setReply("GET", "/updates/setup.exe", binary(exe_));
  service_.setReply("GET", "/updates/setup.msi", binary(msi_));
  service_.setReply("GET", "/updates/archive.zip", binary(blob("PK\x03\x04", kPackageSize, 3)));
  service_.setReply("GET", "/updates/short.exe", binary(blob("MZ", 65535, 4)));
  service_.setReply("GET", "/updates/stall.exe",
                    binary(exe_).inPieces(64 * 1024, std::chrono::hours(1)));
  service_.setReply("GET", "/updates/trickle.exe",
                    binary(exe_).inPieces(16 * 1024, options_.trickleInterval));
  service_.setReply("GET", "/updates/oversize.exe",
                    binary(exe_).withHeader("Content-Length", QByteArray::number(kOneGiB + 1)));
  service_.setReply("GET", "/updates/endless.exe",
                    binary(blob("MZ", 256 * 1024, 5)).repeatedForever());
  const QByteArray length = QByteArray::number(exe_.size());
  service_.setReply("GET", "/updates/repeated-length.exe",
                    binary(exe_)
                        .withHeader("Content-Length", length)
                        .withHeader("Content-Length", length)
                        .inPieces(64 * 1024, std::chrono::hours(1)));
  service_.setReply("GET", "/updates/endless-error.exe",
                    FakeReply::text(blob("<html>", 256 * 1024, 6), 404).repeatedForever());
}

void UpdateRoutes::installRedirects() {
  service_.setReply("GET", "/updates/redirect/same", FakeReply::redirect(302, "/updates/setup.exe"));
  if (!options_.otherOrigin.isEmpty()) {
    service_.setReply("GET", "/updates/redirect/other",
                      FakeReply::redirect(302, options_.otherOrigin + "/updates/setup.exe"));
  }
  service_.setReply("GET", "/updates/redirect/none", FakeReply::empty(302));
  for (int hops = 1; hops <= 8; ++hops) {
    const QString next = hops == 1 ? QStringLiteral("/updates/setup.exe")
                                   : QStringLiteral("/updates/hops/%1").arg(hops - 1);
    service_.setReply("GET", QStringLiteral("/updates/hops/%1").arg(hops),
                      FakeReply::redirect(307, next));
  }
}

void UpdateRoutes::setSplashImage(const QByteArray& png) {
  splash_ = png;
  ++splashVersion_;
}

QByteArray UpdateRoutes::splashTag() const {
  return '"' + QCryptographicHash::hash(splash_, QCryptographicHash::Sha256).toHex().left(16) +
         '"';
}

QByteArray UpdateRoutes::splashDate() const {
  return QStringLiteral("Wed, %1 Jan 2025 00:00:00 GMT").arg(splashVersion_, 2, 10, QChar('0')).toLatin1();
}

void UpdateRoutes::installSplash() {
  service_.setHandler("GET", "/splash/image.png", [this](const RecordedRequest& request) {
    const QByteArray tag = splashTag();
    if (request.header("If-None-Match") == tag || request.header("If-Modified-Since") == splashDate()) {
      return FakeReply::empty(304).withHeader("ETag", tag);
    }
    return FakeReply::text(splash_, 200, "image/png")
        .withHeader("ETag", tag)
        .withHeader("Last-Modified", splashDate());
  });
  service_.setReply("GET", "/splash/page.html",
                    FakeReply::text("<!doctype html><html><body>maintenance</body></html>", 200,
                                    "text/html; charset=utf-8"));
}

}  // namespace vorn::testing
