#include "host/linux/x11_key_mapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace vorn::host {
namespace {

TEST(X11KeyMapping, VirtualKeysBecomeKeysyms) {
  struct Case {
    int virtualKey;
    std::optional<std::uint32_t> keysym;
  };
  const std::vector<Case> cases = {
      {'K', 'k'},       {'A', 'a'},       {'Z', 'z'},       {'1', '1'},     {0x20, ' '},
      {0x25, 0xff51},   {0x28, 0xff54},   {0x70, 0xffbe},   {0x87, 0xffd5}, {0x60, 0xffb0},
      {0x6F, 0xffaf},   {0xBC, ','},      {0xDE, '\''},     {0x2E, 0xffff}, {0x0D, 0xff0d},
      {0x1B, 0xff1b},   {0x10, std::nullopt},                 {0xFF, std::nullopt},
      {0x5B, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keysymOfVirtualKey(c.virtualKey), c.keysym) << c.virtualKey;
  }
}

TEST(X11KeyMapping, ModifierBitsBecomeTheServersMasks) {
  const X11ModifierMasks usual{8, 64, 16};  // Mod1, Mod4, Mod2
  EXPECT_EQ(x11ModifiersOf(0x4001, usual), std::optional<std::uint16_t>(8));
  EXPECT_EQ(x11ModifiersOf(0x4003, usual), std::optional<std::uint16_t>(8 | 4));
  EXPECT_EQ(x11ModifiersOf(4 | 8, usual), std::optional<std::uint16_t>(1 | 64));
  EXPECT_EQ(x11ModifiersOf(0x10 | 1, usual), std::nullopt);
  EXPECT_EQ(x11ModifiersOf(0x8000 | 2, usual), std::nullopt);
  const X11ModifierMasks noSuper{8, 0, 16};
  EXPECT_EQ(x11ModifiersOf(8 | 2, noSuper), std::nullopt);
  EXPECT_EQ(x11ModifiersOf(2, noSuper), std::optional<std::uint16_t>(4));
}

}  // namespace
}  // namespace vorn::host
