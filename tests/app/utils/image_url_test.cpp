#include "app/utils/image_url.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(NormalizeImageUrlTest, TrimsAndGivesSchemeRelativeAddressesHttps) {
  const std::pair<const char*, const char*> cases[] = {
      {"  //img.test/a.jpg \n", "https://img.test/a.jpg"},
      {"//img.test/a.jpg", "https://img.test/a.jpg"},
      {" http://img.test/a.jpg ", "http://img.test/a.jpg"},
      {"https://img.test/a.jpg", "https://img.test/a.jpg"},
      {"/poster/a.jpg", "/poster/a.jpg"},
      {"   ", ""},
      {"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(normalizeImageUrl(QString::fromUtf8(input)), QString::fromUtf8(expected)) << input;
  }
}

}  // namespace
}  // namespace vorn
