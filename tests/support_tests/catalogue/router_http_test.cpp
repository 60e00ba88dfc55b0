// The router on a real fake service: scripting, the plain routes, the
// encrypted metadata, media with byte ranges and the drawn posters.
#include <QCoroTask>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "support/catalogue/media_file_reply.h"
#include "support/catalogue/poster_renderer.h"
#include "support/fake_service.h"
#include "support/service_crypto.h"
#include "support_tests/catalogue/catalogue_fixture.h"
#include "support_tests/http_fetch.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;

class RouterHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.listen());
    catalogue_ = ServiceCatalogue::demo(service_.baseUrl());
    router_ = std::make_unique<CatalogueRouter>(*catalogue_, service_.settings());
    router_->installPlainRoutes(service_);
  }

  FetchResult get(const QString& pathAndQuery,
                  const QList<std::pair<QByteArray, QByteArray>>& headers = {}) {
    return QCoro::waitFor(fetch(network_, "GET", QUrl(service_.url(pathAndQuery)), {}, headers));
  }

  FakeService service_;
  std::unique_ptr<ServiceCatalogue> catalogue_;
  std::unique_ptr<CatalogueRouter> router_;
  QNetworkAccessManager network_;
};

TEST_F(RouterHttpTest, PlainRoutesAnswerOverHttpAndSealedOnesAreNotInstalled) {
  const FetchResult meta = get("/api/pc/meta");
  EXPECT_EQ(meta.status, 200);
  const Json body = Json::parse(meta.body.toStdString());
  EXPECT_EQ(body["code"], 0);
  EXPECT_EQ(body["data"]["update"]["version_code"], 8);

  const QString episode = service_.baseUrl() + "/play/1001/lanzhou/1";
  const FetchResult danmaku = get("/api/danmaku?videoUrl=" + QUrl::toPercentEncoding(episode));
  EXPECT_EQ(danmaku.status, 200);
  EXPECT_FALSE(Json::parse(danmaku.body.toStdString())["danmuku"].empty());

  const FetchResult page = get("/pages/about.html");
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.contentType.startsWith("text/html"));
  EXPECT_EQ(get("/pages/nothing.html").status, 404);

  // Everything else travels sealed and is not served in the plain.
  EXPECT_EQ(get("/api/videos/1001").status, 404);
  EXPECT_EQ(get("/api/categories").status, 404);
}

TEST_F(RouterHttpTest, OverridesAnswerInsteadOfTheCatalogueUntilCleared) {
  const auto code = [this](const QByteArray& method, const QString& path) {
    const FakeReply reply = router_->handle(method, path, {}, {}, {});
    return Json::parse(reply.body.toStdString()).value("code", -1);
  };
  router_->setOverride("GET", "/api/videos/{id}",
                       FakeReply::json(Json{{"code", 4003}, {"msg", "校验失败"}}, 200));
  EXPECT_EQ(code("GET", "/api/videos/1001"), 4003);
  EXPECT_EQ(code("GET", "/api/videos/1002"), 4003);
  router_->setOverride("*", "/api/categories", FakeReply::json(Json{{"code", 7}}, 200));
  EXPECT_EQ(code("GET", "/api/categories"), 7);
  EXPECT_EQ(code("POST", "/api/categories"), 7);

  // A handler sees the request and may fall back to the catalogue.
  int calls = 0;
  router_->setOverride("GET", "/api/schedule", [&](const RecordedRequest& request) {
    ++calls;
    router_->clearOverride("GET", "/api/schedule");
    return router_->handle(request);
  });
  EXPECT_EQ(code("GET", "/api/schedule"), 0);
  EXPECT_EQ(calls, 1);

  router_->clearOverride("GET", "/api/videos/{id}");
  EXPECT_EQ(code("GET", "/api/videos/1001"), 0);
  router_->clearOverrides();
  EXPECT_EQ(code("GET", "/api/categories"), 0);

  // Overrides reach plain routes on the service as well.
  router_->setOverride("GET", "/api/pc/meta", FakeReply::text("busy", 503));
  EXPECT_EQ(get("/api/pc/meta").status, 503);
}

TEST_F(RouterHttpTest, EncryptedMetadataOpensWithTheKeysDerivedFromTheSettings) {
  catalogue_->setMetaEncrypted(true);
  const Json body = Json::parse(get("/api/pc/meta").body.toStdString());
  ASSERT_EQ(body["data"]["encrypted"], true);
  const QString result = QString::fromStdString(body["data"]["result"].get<std::string>());
  ASSERT_TRUE(result.startsWith("enc:"));

  const ServiceSettings& settings = service_.settings();
  const QByteArray key =
      service_crypto::pbkdf2HmacSha256(settings.metaKeySeed, settings.metaKeySalt, 5000, 32);
  const QByteArray iv = service_crypto::pbkdf2HmacSha256(settings.metaKeySeed,
                                                         settings.metaKeySalt + "_iv", 5000, 16);
  const QByteArray plain =
      service_crypto::aesCbcDecrypt(key, iv, QByteArray::fromBase64(result.mid(4).toLatin1()));
  EXPECT_EQ(Json::parse(plain.toStdString()), catalogue_->appMeta());
}

TEST_F(RouterHttpTest, MediaFilesAreServedWithByteRanges) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("clip.mp4");
  QByteArray bytes;
  for (int i = 0; i < 1000; ++i) bytes.append(char(i % 251));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  file.close();
  service_.setHandler("GET", "/media/clip.mp4", [path](const RecordedRequest& request) {
    return mediaFileReply(request, path);
  });

  const FetchResult whole = get("/media/clip.mp4");
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.body, bytes);
  EXPECT_EQ(whole.contentType, "video/mp4");

  struct Case {
    QByteArray range;
    int status;
    qint64 first;
    qint64 length;
  };
  const std::vector<Case> cases = {
      {"bytes=0-99", 206, 0, 100}, {"bytes=900-", 206, 900, 100},
      {"bytes=-10", 206, 990, 10}, {"bytes=990-5000", 206, 990, 10},
      {"bytes=1000-", 416, 0, 0},  {"bytes=5-2", 200, 0, 1000},
      {"items=0-1", 200, 0, 1000}, {"bytes=0-1,5-6", 200, 0, 1000},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.range.toStdString());
    const FetchResult part = get("/media/clip.mp4", {{"Range", entry.range}});
    EXPECT_EQ(part.status, entry.status);
    if (entry.status != 416) {
      EXPECT_EQ(part.body, bytes.mid(entry.first, entry.length));
    }
  }
  const RecordedRequest missing{"GET", "/m", "/m", {}, {}, {}};
  EXPECT_EQ(mediaFileReply(missing, folder.filePath("none.mp4")).status, 404);
}

TEST_F(RouterHttpTest, PostersAreDrawnForEveryImageTheCatalogueNames) {
  const QByteArray poster =
      PosterRenderer::poster(QStringLiteral("雾港来信"), QStringLiteral("电影 · 2024"), 7);
  const QImage image = QImage::fromData(poster, "PNG");
  EXPECT_EQ(image.size(), PosterRenderer::kPosterSize);
  EXPECT_NE(PosterRenderer::poster(QStringLiteral("雾港来信"), {}, 8), poster);

  const QMap<QString, QByteArray> images = PosterRenderer::renderAll(*catalogue_);
  EXPECT_TRUE(images.contains("1001"));
  EXPECT_TRUE(images.contains("1044"));
  EXPECT_TRUE(images.contains("banner-1013"));
  EXPECT_TRUE(images.contains("avatar-8"));
  EXPECT_TRUE(images.contains("channel-lanyu-1"));
  EXPECT_EQ(QImage::fromData(images["banner-1013"], "PNG").size(), PosterRenderer::kBannerSize);

  // Every "/posters/" address in the catalogue's replies has an image.
  const std::string prefix = (service_.baseUrl() + "/posters/").toStdString();
  std::function<void(const Json&)> check = [&](const Json& value) {
    if (value.is_string()) {
      const std::string text = value.get<std::string>();
      if (text.rfind(prefix, 0) == 0) {
        const QString name = QString::fromStdString(text.substr(prefix.size())).chopped(4);
        EXPECT_TRUE(images.contains(name)) << text;
      }
    } else if (value.is_structured()) {
      for (const Json& element : value) check(element);
    }
  };
  for (const QString& path :
       {QStringLiteral("/api/renren/homepage"), QStringLiteral("/api/tv/live"),
        QStringLiteral("/api/user/default-avatars"), QStringLiteral("/api/videos/1013")}) {
    check(Json::parse(router_->handle("GET", path, {}, {}, {}).body.toStdString()));
  }
}

}  // namespace
}  // namespace vorn::testing
