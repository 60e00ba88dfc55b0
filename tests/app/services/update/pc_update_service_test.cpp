#include "app/services/update/pc_update_service.h"

#include <QFile>

#include "app/services/update/installer_launcher.h"
#include "platform/http/http_error.h"
#include "support/update_routes.h"
#include "app/services/update/update_test_support.h"

namespace vorn {
namespace {

using platform::CancelToken;
using testing::FakeReply;
using testing::RecordedRequest;

Json documentWithCode(const Json& code) {
  Json update = Json::object();
  update["version"] = "0.0.9";
  update["version_code"] = code;
  update["download_url"] = "http://127.0.0.1:9/setup.exe";
  update["file_size_bytes"] = "307200";
  Json document = Json::object();
  document["update"] = update;
  return document;
}

class PCUpdateServiceTest : public testing::MetaDocumentFixture {
 protected:
  void SetUp() override {
    MetaDocumentFixture::SetUp();
    ASSERT_TRUE(other.listen());
    routes = std::make_unique<testing::UpdateRoutes>(
        service, testing::UpdateRoutes::Options{.otherOrigin = other.baseUrl()});
    otherRoutes = std::make_unique<testing::UpdateRoutes>(other, testing::UpdateRoutes::Options{});
    PCUpdateService::Dependencies dependencies;
    dependencies.client = &client;
    dependencies.config = config.get();
    dependencies.meta = meta.get();
    dependencies.launcher = std::make_shared<UnsupportedInstallerLauncher>();
    dependencies.folders = platform::StandardFolders::under(temporary.path());
    dependencies.download.maxPackageBytes = 1024 * 1024;
    dependencies.download.chunkPause = std::chrono::milliseconds(400);
    dependencies.installedVersionCode = 8;
    temporaryFolder = dependencies.folders.temporary;
    updates = std::make_unique<PCUpdateService>(dependencies);
  }

  std::optional<PCUpdateInfo> offer() { return testing::expectValue(updates->fetchAvailable()); }

  PCUpdateInfo offerOf(const QString& path) const {
    PCUpdateInfo info;
    info.version = "0.0.9";
    info.versionCode = 9;
    info.downloadUrl = path.startsWith("http") || path.contains(":") ? path : service.url(path);
    return info;
  }

  QStringList downloadFolders() const {
    return QDir(temporaryFolder).entryList({"vorn-update*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
  }

  testing::FakeService other;
  std::unique_ptr<testing::UpdateRoutes> routes;
  std::unique_ptr<testing::UpdateRoutes> otherRoutes;
  std::unique_ptr<PCUpdateService> updates;
  QString temporaryFolder;
};

TEST_F(PCUpdateServiceTest, OfferedOnlyForAHigherVersionCode) {
  struct Case {
    const char* name;
    Json code;
    bool encrypted;
    bool offered;
  };
  const Case cases[] = {
      {"text 9", "9", false, true},      {"text 9, encrypted", " 9 ", true, true},
      {"8 is installed", 8, false, false}, {"x reads as 0", "x", false, false},
      {"real 9.7 truncated", 9.7, true, true}, {"missing", nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serveDocument(documentWithCode(c.code), c.encrypted);
    const auto found = offer();
    ASSERT_EQ(found.has_value(), c.offered);
    if (found) {
      EXPECT_EQ(found->version, "0.0.9");
      EXPECT_EQ(found->versionCode, 9);
      EXPECT_EQ(found->fileSizeBytes, 307200);
    }
  }
}

TEST_F(PCUpdateServiceTest, RedirectsAreFollowedWithinTheOriginOnly) {
  const FakeReply document = testing::meta_document::reply(service.settings(), documentWithCode(9), false);
  other.setReply("GET", "/api/pc/meta", document);
  struct Case {
    const char* name;
    QString location;
    bool offered;
  };
  const QString otherPort = other.url("/api/pc/meta");
  QString otherHost = service.url("/api/pc/meta");
  otherHost.replace("127.0.0.1", "localhost");
  const Case cases[] = {
      {"same origin, other query", "/api/pc/meta?moved=1", true},
      {"other port", otherPort, false},
      {"other host", otherHost, false},
      {"no location", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.setHandler("GET", "/api/pc/meta", [&](const RecordedRequest& request) {
      if (request.queryValue("moved") == "1") return document;
      return c.location.isEmpty() ? FakeReply::empty(302) : FakeReply::redirect(302, c.location);
    });
    other.clearRequests();
    EXPECT_EQ(offer().has_value(), c.offered);
    EXPECT_TRUE(other.requests().isEmpty());
  }
}

TEST_F(PCUpdateServiceTest, ABrokenDocumentIsNoOffer) {
  Json sealedWithoutText = Json::object();
  sealedWithoutText["encrypted"] = true;
  sealedWithoutText["result"] = 5;
  Json reply = Json::object();
  reply["code"] = 0;
  reply["data"] = sealedWithoutText;
  const FakeReply replies[] = {
      FakeReply::json(reply),
      FakeReply::json(Json{{"code", 0}, {"data", {{"encrypted", true}, {"result", "enc:AAAA"}}}}),
      FakeReply::json(Json{{"code", 1}, {"data", documentWithCode(9)}}),
      FakeReply::json(Json{{"code", 0}, {"data", documentWithCode(9)}}, 404),
      FakeReply::text("{", 200),
      FakeReply::json(Json{{"code", 0}, {"data", documentWithCode(9)}}, 503),
      // A sealed document nested too deep for the reader.
      FakeReply::json(Json{
          {"code", 0},
          {"data",
           {{"encrypted", true},
            {"result", testing::meta_document::seal(
                           service.settings(), R"({"update": {"x": )" +
                                                   QByteArray(100'000, '[') +
                                                   QByteArray(100'000, ']') + "}}")
                           .toStdString()}}}}),
  };
  for (const FakeReply& served : replies) {
    SCOPED_TRACE(served.body.toStdString());
    service.setReply("GET", "/api/pc/meta", served);
    EXPECT_FALSE(offer().has_value());
  }
}

TEST_F(PCUpdateServiceTest, DownloadOutcomes) {
  struct Case {
    const char* path;
    std::string failure;  // empty: a package
    QString packageName;
  };
  const Case cases[] = {
      {"/updates/setup.exe", "", "vorn-update.exe"},
      {"/updates/setup.msi", "", "vorn-update.msi"},
      {"/updates/redirect/same", "", "vorn-update.exe"},
      {"/updates/redirect/other", "", "vorn-update.exe"},
      {"/updates/hops/5", "", "vorn-update.exe"},
      {"/updates/oversize.exe", "安装包大小无效或超过下载限制", ""},
      {"/updates/endless.exe", "安装包超过大小限制", ""},
      // Refused at the head, not after the body.
      {"/updates/repeated-length.exe", "安装包大小无效或超过下载限制", ""},
      // Only the start of an error's body is read.
      {"/updates/endless-error.exe", "安装包下载失败：404", ""},
      {"/updates/archive.zip", "下载内容不是有效的 Windows 安装包", ""},
      {"/updates/short.exe", "安装包文件不完整", ""},
      {"/updates/missing.exe", "安装包下载失败：404", ""},
      {"/updates/redirect/none", "下载重定向缺少目标", ""},
      {"/updates/hops/6", "下载重定向次数过多", ""},
      {"/updates/stall.exe", "No data received for 400 ms", ""},
      {"ftp://127.0.0.1/setup.exe", "安装包下载地址必须使用 HTTP 或 HTTPS", ""},
      {"http://user@127.0.0.1/setup.exe", "安装包下载地址必须使用 HTTP 或 HTTPS", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto outcome = testing::waitForOutcome(
        updates->download(offerOf(QString::fromUtf8(c.path)), CancelToken(), {}));
    if (!c.failure.empty()) {
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(platform::errorText(outcome.error).toStdString(), c.failure);
      EXPECT_TRUE(downloadFolders().isEmpty());
      continue;
    }
    ASSERT_FALSE(outcome.error) << platform::errorText(outcome.error).toStdString();
    const QString path = *outcome.value;
    EXPECT_EQ(QFileInfo(path).fileName(), c.packageName);
    EXPECT_TRUE(QFileInfo(path).dir().dirName().startsWith("vorn-update-"));
    EXPECT_EQ(entriesOf(QFileInfo(path).path()), QStringList{c.packageName});
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == (c.packageName.endsWith(".msi") ? routes->msi() : routes->exe()));
    QDir(QFileInfo(path).path()).removeRecursively();
  }
}

TEST_F(PCUpdateServiceTest, CancellingMidwayStopsProgressAndRemovesTheFolder) {
  CancelToken cancel;
  QList<std::pair<qint64, qint64>> reports;
  const auto progress = [&](qint64 received, qint64 total) {
    reports.append({received, total});
    if (reports.size() == 2) cancel.cancel();
  };
  const auto outcome = testing::waitForOutcome(
      updates->download(offerOf("/updates/trickle.exe"), cancel, progress));
  ASSERT_TRUE(outcome.error);
  try {
    std::rethrow_exception(outcome.error);
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(error.kind(), platform::HttpError::Kind::cancel);
  }
  EXPECT_EQ(reports.size(), 2);
  EXPECT_EQ(reports.first().second, routes->exe().size());
  EXPECT_LT(reports.last().first, routes->exe().size());
  EXPECT_TRUE(downloadFolders().isEmpty());
}

}  // namespace
}  // namespace vorn
