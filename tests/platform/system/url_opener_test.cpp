#include "platform/system/url_opener.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace vorn::platform {
namespace {

TEST(UrlOpenerTest, HandsOnlyWebAddressesWithAHostToTheSystem) {
  const std::pair<const char*, bool> cases[] = {
      {"http://a.test/page", true},
      {"HTTPS://A.TEST/x?y=1", true},
      {"file:///etc/passwd", false},
      {"javascript:x", false},
      {"vorn://x", false},
      {"::", false},
      {"http:///nohost", false},
      {"", false},
  };
  for (const auto& [text, expected] : cases) {
    QStringList opened;
    const UrlOpener opener([&opened](const QUrl& url) {
      opened << url.toString();
      return true;
    });
    EXPECT_EQ(opener.open(QString::fromUtf8(text)), expected) << text;
    EXPECT_EQ(opened.size(), expected ? 1 : 0) << text;
  }
}

TEST(UrlOpenerTest, ReportsWhatTheSystemSaid) {
  const UrlOpener refusing([](const QUrl&) { return false; });
  EXPECT_FALSE(refusing.open(QStringLiteral("https://a.test")));
}

}  // namespace
}  // namespace vorn::platform
