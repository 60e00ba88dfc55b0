#include "support/config_document.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "support/fake_service.h"
#include "support_tests/http_fetch.h"

namespace vorn::testing {
namespace {

using config_document::Encoding;

// `openssl enc -d` as a user would run it on the fetched text.
QByteArray opensslDecrypt(const QStringList& arguments, const QByteArray& text) {
  QProcess openssl;
  openssl.start("openssl", QStringList{"enc", "-d", "-aes-256-cbc", "-base64", "-A"} + arguments);
  if (!openssl.waitForStarted(5000)) return "openssl did not start";
  openssl.write(text);
  openssl.closeWriteChannel();
  openssl.waitForFinished(10000);
  EXPECT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().constData();
  return openssl.readAllStandardOutput();
}

TEST(ConfigDocumentTest, TheOpensslCommandOpensBothServedForms) {
  FakeService service;
  ASSERT_TRUE(service.listen());
  service.configDocument()["api_config"]["base_urls"][0]["region"] = "本地";
  const QByteArray plaintext = QByteArray::fromStdString(service.configDocument().dump());
  const ServiceSettings& settings = service.settings();
  QNetworkAccessManager network;

  struct Case {
    Encoding encoding;
    QStringList arguments;
  };
  const Case cases[] = {
      {Encoding::base64,
       {"-K", settings.configAesKey.toHex(), "-iv", settings.configAesIv.toHex()}},
      {Encoding::salted, {"-md", "md5", "-pass", "pass:" + settings.saltedPassword()}},
  };
  for (const Case& c : cases) {
    service.setConfigEncoding(c.encoding);
    const FetchResult served = QCoro::waitFor(fetch(network, "GET", QUrl(service.configUrl())));
    ASSERT_EQ(served.status, 200);
    EXPECT_EQ(opensslDecrypt(c.arguments, served.body), plaintext)
        << "form " << static_cast<int>(c.encoding);
  }
}

}  // namespace
}  // namespace vorn::testing
