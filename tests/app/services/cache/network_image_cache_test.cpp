// Network images decoded at the box they are shown in: a picture far larger
// than its box is held at no more than the box, two boxes do not share an
// image, and the cache's bytes are those of the images held.
#include "app/services/cache/network_image_cache.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QTest>

#include "app/features/account/profile_widgets.h"
#include "app/services/cache/image_decoding.h"
#include "app/services/cache/large_png.h"
#include "app/theme/theme_controller.h"
#include "platform/core/errors.h"
#include "support/fake_service.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::FakeReply;
using testing::pngBodyOf;

FakeReply pngReply(const QByteArray& body) {
  return FakeReply{200, {{"Content-Type", "image/png"}}, body};
}


quint32 pngChunkCrc(const QByteArray& bytes) {
  quint32 crc = 0xFFFFFFFFu;
  for (const char byte : bytes) {
    crc ^= quint8(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

TEST(NetworkImageCacheTest, ALargePictureIsHeldAtItsBoxAndEachBoxHasItsOwn) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  service.setReply("GET", QStringLiteral("/large.png"), pngReply(testing::largePngBody()));
  NetworkImageCache images;
  const QString url = service.url("/large.png");

  struct Case {
    QSize box;
    QSize held;
  };
  const Case cases[] = {
      {{160, 200}, {160, 200}},  // a poster: cropped to the box's proportions
      {{152, 152}, {152, 152}},  // an avatar at a pixel ratio of 2
  };
  qint64 held = 0;
  for (const Case& c : cases) {
    const QImage image = testing::expectValue(images.load(url, c.box));
    EXPECT_EQ(image.size(), c.held) << c.box.width();
    EXPECT_EQ(images.cached(url, c.box).size(), c.held);
    held += image.sizeInBytes();
    EXPECT_EQ(images.cachedBytes(), held);
  }
  EXPECT_EQ(service.requestsTo(QStringLiteral("/large.png")).size(), 2);
  EXPECT_TRUE(images.cached(url, QSize(80, 100)).isNull());
  EXPECT_TRUE(images.cached(url, QSize()).isNull());
  // A box asked for again is not fetched again.
  testing::expectValue(images.load(url, QSize(160, 200)));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/large.png")).size(), 2);
}

TEST(NetworkImageCacheTest, TheBudgetCountsTheDecodedBytesHeld) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  const QSize box(100, 100);
  const qint64 oneImage = 100 * 100 * 4;
  NetworkImageCache images(3 * oneImage);
  const QByteArray body = pngBodyOf(QSize(600, 400));
  for (int i = 0; i < 5; ++i) {
    const QString path = QStringLiteral("/large-%1.png").arg(i);
    service.setReply("GET", path, pngReply(body));
    testing::expectValue(images.load(service.url(path), box));
  }
  EXPECT_EQ(images.cachedBytes(), 3 * oneImage);
  EXPECT_TRUE(images.cached(service.url("/large-0.png"), box).isNull());
  EXPECT_FALSE(images.cached(service.url("/large-4.png"), box).isNull());
}

TEST(ImageDecodingTest, SmallPicturesStayAsSentAndHugeOnesAreRefused) {
  const QByteArray body = pngBodyOf(QSize(40, 30));
  EXPECT_EQ(decodeImageForBox(body, QSize(200, 200)).size(), QSize(40, 30));
  EXPECT_EQ(decodeImageForBox(body, QSize(20, 20)).size(), QSize(20, 20));

  // A well-formed header that claims 60000 × 60000 is refused, at any box.
  QByteArray huge = pngBodyOf(QSize(1, 1));
  const auto setBigEndian = [&](int at, quint32 value) {
    for (int i = 0; i < 4; ++i) huge[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
  };
  setBigEndian(16, 60000);  // the header chunk's width and height
  setBigEndian(20, 60000);
  setBigEndian(29, pngChunkCrc(huge.mid(12, 17)));
  QBuffer hugeBuffer(&huge);
  ASSERT_EQ(QImageReader(&hugeBuffer).size(), QSize(60000, 60000));
  for (const QSize box : {QSize(100, 100), QSize()}) {
    EXPECT_THROW(decodeImageForBox(huge, box), platform::Error);
  }
}

TEST(NetworkImageCacheTest, TheProfileAvatarHoldsItsPictureAtItsBox) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  service.setReply("GET", QStringLiteral("/avatar.png"), pngReply(testing::largePngBody()));
  ThemeController theme;
  NetworkImageCache images;
  ProfileAvatar avatar(theme, ProfileAvatar::Sizes{});
  avatar.setAvatar(images, service.url("/avatar.png"), QStringLiteral("A"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return avatar.showsImage(); }, 10000));
  const QSize box = (QSizeF(avatar.size()) * avatar.devicePixelRatioF()).toSize();
  EXPECT_EQ(avatar.image().size(), box);
  EXPECT_EQ(images.cachedBytes(), avatar.image().sizeInBytes());
}

}  // namespace
}  // namespace vorn
