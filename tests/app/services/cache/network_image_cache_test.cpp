// Network images kept once per address and decoded at the box they are shown
// in: a picture far larger than its box is held at no more than the box beside
// its body, every box is drawn from the kept body without a new request, and
// the cache's bytes are those of the bodies and pictures held.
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
#include "support/reply_gate.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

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

TEST(NetworkImageCacheTest, APictureIsFetchedOnceAndDrawnAtEveryBoxFromItsBody) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  const QByteArray& body = testing::largePngBody();
  service.setReply("GET", QStringLiteral("/large.png"), pngReply(body));
  NetworkImageCache images;
  const QString url = service.url("/large.png");

  // Each box in turn, the first again at the end: the body is kept once and
  // beside it only the picture of the box last drawn, so a huge picture
  // counts by its bytes and never by its full size.
  const QSize boxes[] = {{160, 200}, {152, 152}, {160, 200}};
  for (const QSize& box : boxes) {
    const QImage image = testing::expectValue(images.load(url, box));
    EXPECT_EQ(image.size(), box);
    EXPECT_EQ(images.cached(url, box).size(), box);
    EXPECT_EQ(images.pictureBytes(), image.sizeInBytes());
    EXPECT_EQ(images.cachedBytes(), body.size() + image.sizeInBytes());
  }
  EXPECT_EQ(service.requestsTo(QStringLiteral("/large.png")).size(), 1);
  EXPECT_TRUE(images.cached(url, QSize(152, 152)).isNull()) << "drawn for the last box only";
  EXPECT_TRUE(images.cached(url, QSize()).isNull());

  // Two boxes asked for before the picture came share one download.
  service.setReply("GET", QStringLiteral("/twice.png"), pngReply(pngBodyOf(QSize(600, 400))));
  const QString twice = service.url("/twice.png");
  QCoro::Task<QImage> small = images.load(twice, QSize(60, 40));
  QCoro::Task<QImage> large = images.load(twice, QSize(300, 200));
  EXPECT_EQ(testing::expectValue(std::move(small)).size(), QSize(60, 40));
  EXPECT_EQ(testing::expectValue(std::move(large)).size(), QSize(300, 200));
  EXPECT_EQ(service.requestsTo(QStringLiteral("/twice.png")).size(), 1);
}

// A picture no larger than the boxes it is shown in is the same picture for
// each of them: at hand at once, with no decode.
TEST(NetworkImageCacheTest, ASmallPictureIsAtHandForEveryBoxItFitsIn) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  service.setReply("GET", QStringLiteral("/small.png"), pngReply(pngBodyOf(QSize(40, 30))));
  NetworkImageCache images;
  const QString url = service.url("/small.png");
  EXPECT_EQ(testing::expectValue(images.load(url, QSize(200, 200))).size(), QSize(40, 30));
  for (const QSize box : {QSize(300, 120), QSize(30, 200), QSize()}) {
    EXPECT_EQ(images.cached(url, box).size(), QSize(40, 30)) << box.width() << "x" << box.height();
  }
  EXPECT_TRUE(images.cached(url, QSize(20, 20)).isNull()) << "a smaller box is cropped to";
}

TEST(NetworkImageCacheTest, TheBudgetCountsTheKeptBodiesAndPictures) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  const QSize box(100, 100);
  const QByteArray body = pngBodyOf(QSize(600, 400));
  const qint64 oneAddress = body.size() + 100 * 100 * 4;
  const auto path = [](int i) { return QStringLiteral("/large-%1.png").arg(i); };
  for (int i = 0; i < 5; ++i) service.setReply("GET", path(i), pngReply(body));

  NetworkImageCache images(3 * oneAddress);
  for (int i = 0; i < 5; ++i) testing::expectValue(images.load(service.url(path(i)), box));
  EXPECT_EQ(images.cachedBytes(), 3 * oneAddress);
  EXPECT_TRUE(images.cached(service.url(path(0)), box).isNull());
  EXPECT_FALSE(images.cached(service.url(path(4)), box).isNull());
  // What the cache let go is fetched again; what it keeps is not.
  testing::expectValue(images.load(service.url(path(0)), QSize(50, 50)));
  testing::expectValue(images.load(service.url(path(4)), QSize(50, 50)));
  EXPECT_EQ(service.requestsTo(path(0)).size(), 2);
  EXPECT_EQ(service.requestsTo(path(4)).size(), 1);
  EXPECT_LE(images.cachedBytes(), 3 * oneAddress);

  // An address that alone would exceed the budget is shown but not kept.
  NetworkImageCache tight(oneAddress - 1);
  for (int round = 1; round <= 2; ++round) {
    EXPECT_EQ(testing::expectValue(tight.load(service.url(path(1)), box)).size(), box);
    EXPECT_EQ(tight.cachedBytes(), 0);
    EXPECT_EQ(service.requestsTo(path(1)).size(), 1 + round);
  }
}

// A clear empties the cache also of what a fetch running at that moment
// brings: the caller gets its picture, the next asker fetches again.
TEST(NetworkImageCacheTest, AFetchRunningAtAClearKeepsNothing) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  FakeReply held = pngReply(pngBodyOf(QSize(80, 60)));
  held.gate = std::make_shared<testing::ReplyGate>();
  service.setReply("GET", QStringLiteral("/held.png"), held);
  NetworkImageCache images;
  const QString url = service.url("/held.png");
  QCoro::Task<QImage> loading = images.load(url, QSize(40, 30));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !service.requestsTo("/held.png").isEmpty(); }, testing::kWaitLimitMs));
  images.clear();
  held.gate->open();
  EXPECT_EQ(testing::expectValue(std::move(loading)).size(), QSize(40, 30));
  EXPECT_EQ(images.cachedBytes(), 0);
  EXPECT_TRUE(images.cached(url, QSize(40, 30)).isNull());
  testing::expectValue(images.load(url, QSize(40, 30)));
  EXPECT_EQ(service.requestsTo("/held.png").size(), 2);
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
  ASSERT_TRUE(QTest::qWaitFor([&] { return avatar.showsImage(); }, testing::kWaitLimitMs));
  const QSize box = (QSizeF(avatar.size()) * avatar.devicePixelRatioF()).toSize();
  EXPECT_EQ(avatar.image().size(), box);
  EXPECT_EQ(images.pictureBytes(), avatar.image().sizeInBytes());
}

}  // namespace
}  // namespace vorn
