#include "app/app_context.h"

#include <gtest/gtest.h>

namespace vorn {
namespace {

TEST(WindowRoleTest, OnlyAPlayerWindowBusinessIdMakesThePlayerWindow) {
  struct Case {
    const char* launchText;
    WindowRole expected;
  };
  const Case cases[] = {
      {"", WindowRole::main},
      {"not json", WindowRole::main},
      {"[]", WindowRole::main},
      {R"({"businessId":"player_window","video":{}})", WindowRole::player},
      {R"({"businessId":"other"})", WindowRole::main},
      {R"({"businessId":1})", WindowRole::main},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roleFromLaunchText(QString::fromUtf8(c.launchText)), c.expected) << c.launchText;
  }
}

}  // namespace
}  // namespace vorn
