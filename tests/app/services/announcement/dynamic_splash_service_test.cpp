#include "app/services/announcement/dynamic_splash_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/services/announcement/splash_cache.h"
#include "platform/core/json.h"
#include "support/fake_service.h"
#include "support/task_outcome.h"
#include "support/update_routes.h"

namespace vorn {
namespace {

using testing::UpdateRoutes;

class DynamicSplashServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen());
    routes = std::make_unique<UpdateRoutes>(service, UpdateRoutes::Options{});
    url = service.url("/splash/image.png");
  }

  std::optional<QByteArray> refresh(const QString& address) {
    return testing::expectValue(splash.refresh(address));
  }
  std::optional<QByteArray> cached(const QString& address) {
    return testing::expectValue(splash.readCached(address));
  }
  QStringList files() const {
    return QDir(paths.folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }
  void write(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(paths.folder);
    QFile file(paths.file(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Metadata for an image as the service stores it.
  static Json metadataFor(const QString& address, const QByteArray& image) {
    const QString digest = splash_cache::sha256Hex(image);
    return {{"url", address.toStdString()},
            {"sha256", digest.toStdString()},
            {"image_file", ("pc_splash_" + digest + ".image").toStdString()},
            {"etag", ""},
            {"last_modified", ""}};
  }
  void writeState(const QString& name, const QString& address, const QByteArray& image) {
    write(name, QByteArray::fromStdString(metadataFor(address, image).dump()));
    write(QString::fromStdString(metadataFor(address, image)["image_file"].get<std::string>()),
          image);
  }

  QTemporaryDir root;
  platform::StandardFolders folders = platform::StandardFolders::under(root.path());
  SplashCachePaths paths = SplashCachePaths::in(folders.applicationSupport);
  DynamicSplashService splash{folders};
  testing::FakeService service;
  std::unique_ptr<UpdateRoutes> routes;
  QString url;
};

TEST_F(DynamicSplashServiceTest, RefreshStoresThenAsksConditionally) {
  EXPECT_EQ(refresh(url), routes->splashImage());
  EXPECT_EQ(cached(url), routes->splashImage());
  const auto first = service.requests().last();
  EXPECT_EQ(first.header("Cache-Control"), "no-cache");
  EXPECT_FALSE(first.hasHeader("If-None-Match"));

  // 304: the cache answers, nothing is written.
  const QStringList before = files();
  EXPECT_EQ(refresh(url), routes->splashImage());
  EXPECT_EQ(service.requests().last().header("If-None-Match"), routes->splashTag());
  EXPECT_EQ(service.requests().last().header("If-Modified-Since"), routes->splashDate());
  EXPECT_EQ(files(), before);

  // A new image replaces the old one and its file.
  const QByteArray newer = UpdateRoutes::png(0xFF00FF00);
  routes->setSplashImage(newer);
  EXPECT_EQ(refresh(url), newer);
  EXPECT_EQ(files(), QStringList({"pc_splash.json", "pc_splash_" + splash_cache::sha256Hex(newer) + ".image"}));
}

TEST_F(DynamicSplashServiceTest, AnotherAddressIsNeitherUsedNorAskedConditionally) {
  writeState("pc_splash.json", service.url("/splash/other.png"), UpdateRoutes::png(0xFF0000FF));
  EXPECT_FALSE(cached(url).has_value());
  EXPECT_EQ(refresh(url), routes->splashImage());
  EXPECT_FALSE(service.requests().last().hasHeader("If-None-Match"));
  EXPECT_FALSE(service.requests().last().hasHeader("If-Modified-Since"));
}

TEST_F(DynamicSplashServiceTest, RepliesThatAreNoImageKeepTheCache) {
  const QByteArray old = UpdateRoutes::png(0xFF0000FF);
  const QString page = service.url("/splash/page.html");
  writeState("pc_splash.json", page, old);
  const QStringList before = files();
  EXPECT_EQ(refresh(page), old);
  EXPECT_EQ(refresh(service.url("/splash/missing.png")), std::nullopt);
  EXPECT_EQ(files(), before);
  EXPECT_EQ(refresh("ftp://127.0.0.1/image.png"), std::nullopt);
  EXPECT_EQ(refresh(""), std::nullopt);
}

TEST_F(DynamicSplashServiceTest, TheSameDigestWritesNothingAndOldDigestsGo) {
  const QByteArray image = routes->splashImage();
  writeState("pc_splash.json", url, image);
  const QString imageFile = "pc_splash_" + splash_cache::sha256Hex(image) + ".image";
  // A server that ignores the conditional headers sends the same bytes again.
  service.setReply("GET", "/splash/image.png", testing::FakeReply::text(image, 200, "image/png"));
  const QDateTime written = QFileInfo(paths.metadata).lastModified();
  EXPECT_EQ(refresh(url), image);
  EXPECT_EQ(QFileInfo(paths.metadata).lastModified(), written);

  for (quint32 colour : {0xFF111111u, 0xFF222222u, 0xFF333333u}) {
    const QByteArray old = UpdateRoutes::png(colour);
    write("pc_splash_" + splash_cache::sha256Hex(old) + ".image", old);
  }
  write("pc_splash.image", UpdateRoutes::png(0xFF444444));
  write("notes.txt", "kept");
  const QByteArray newer = UpdateRoutes::png(0xFF555555);
  service.setReply("GET", "/splash/image.png", testing::FakeReply::text(newer, 200, "image/png"));
  EXPECT_EQ(refresh(url), newer);
  EXPECT_EQ(files(), QStringList({"notes.txt", "pc_splash.json",
                                  "pc_splash_" + splash_cache::sha256Hex(newer) + ".image"}));
}

TEST_F(DynamicSplashServiceTest, EveryInterruptedSwitchReadsAsOldOrNew) {
  const QByteArray old = UpdateRoutes::png(0xFF0000AA);
  const QByteArray fresh = UpdateRoutes::png(0xFF00AA00);
  const auto oldMetadata = QByteArray::fromStdString(metadataFor(url, old).dump());
  struct Case {
    const char* name;
    std::function<void()> build;
    QByteArray expected;
  };
  const Case cases[] = {
      {"backup made, new metadata not in yet",
       [&] {
         writeState("pc_splash.json.bak", url, old);
         writeState("pc_splash.json.tmp", url, fresh);
       },
       old},
      {"new metadata in, its image missing",
       [&] {
         writeState("pc_splash.json.bak", url, old);
         write("pc_splash.json", QByteArray::fromStdString(metadataFor(url, fresh).dump()));
       },
       old},
      {"new metadata and image in, backup left",
       [&] {
         writeState("pc_splash.json.bak", url, old);
         writeState("pc_splash.json", url, fresh);
       },
       fresh},
      {"image being written",
       [&] {
         writeState("pc_splash.json", url, old);
         write("pc_splash_" + splash_cache::sha256Hex(fresh) + ".image.tmp", fresh.left(10));
         write("pc_splash.json.tmp-Ab3dE", "{");
       },
       old},
      {"new image in, metadata not switched",
       [&] {
         writeState("pc_splash.json", url, old);
         write("pc_splash_" + splash_cache::sha256Hex(fresh) + ".image", fresh);
       },
       old},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QDir(paths.folder).removeRecursively();
    c.build();
    EXPECT_EQ(cached(url), c.expected);
    for (const QString& name : files()) {
      EXPECT_FALSE(name.endsWith(".bak") || name.contains(".tmp")) << name.toStdString();
    }
  }
  Q_UNUSED(oldMetadata);
}

TEST(SplashCacheTest, ImageKindsAndFileNames) {
  EXPECT_TRUE(splash_cache::isSupportedImage(QByteArray("\x89PNG\r\n\x1A\n", 8)));
  EXPECT_FALSE(splash_cache::isSupportedImage(QByteArray("\x89PNG\r\n\x1A", 7)));
  EXPECT_TRUE(splash_cache::isSupportedImage("\xFF\xD8\xFF"));
  EXPECT_TRUE(splash_cache::isSupportedImage("GIF89a"));
  EXPECT_TRUE(splash_cache::isSupportedImage(QByteArray("RIFF\0\0\0\0WEBP", 12)));
  EXPECT_FALSE(splash_cache::isSupportedImage(QByteArray("RIFF\0\0\0\0WEBX", 12)));
  EXPECT_TRUE(splash_cache::isSupportedImage("BM"));
  EXPECT_FALSE(splash_cache::isSupportedImage("<html>"));
  EXPECT_FALSE(splash_cache::isSupportedImage({}));
  EXPECT_FALSE(splash_cache::isSupportedImage("BM" + QByteArray(splash_cache::kMaxImageBytes, 0)));

  const SplashCachePaths paths = SplashCachePaths::in("/support");
  for (const char* name : {"../x.image", "a/b.image", "a\\b.image", "..", ""}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(splash_cache::imagePathFor(paths, {{"image_file", name}}),
              "/support/vorn-splash/pc_splash.image");
  }
  EXPECT_EQ(splash_cache::imagePathFor(paths, {{"image_file", "pc_splash_ab.image"}}),
            "/support/vorn-splash/pc_splash_ab.image");
}

TEST(SplashCacheTest, MetadataNestedTooDeepReadsAsNoCache) {
  QTemporaryDir support;
  const SplashCachePaths paths = SplashCachePaths::in(support.path());
  ASSERT_TRUE(QDir().mkpath(paths.folder));
  QFile metadata(paths.metadata);
  ASSERT_TRUE(metadata.open(QIODevice::WriteOnly));
  metadata.write(R"({"url": "https://a.test/s.png", "x": )" + QByteArray(100'000, '[') +
                 QByteArray(100'000, ']') + "}");
  metadata.close();
  EXPECT_EQ(splash_cache::readMetadata(paths), Json::object());
  EXPECT_FALSE(splash_cache::readCachedForUrl(paths, "https://a.test/s.png"));
}

}  // namespace
}  // namespace vorn
