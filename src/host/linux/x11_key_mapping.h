#pragma once

#include <cstdint>
#include <optional>

namespace vorn::host {

// The X11 keysym of a Windows virtual-key code as the boss-key dialog records
// it (letters lower case); nothing for a key without one here.
std::optional<std::uint32_t> keysymOfVirtualKey(int virtualKey);

// Where the server's modifier map put the modifiers (X modifier masks).
struct X11ModifierMasks {
  std::uint16_t alt = 0;
  std::uint16_t super = 0;
  std::uint16_t numLock = 0;
};

// The X modifier mask of RegisterHotKey's modifier bits (Alt 1, Ctrl 2,
// Shift 4, Win 8; the no-repeat bit 0x4000 is always honoured). Nothing for
// another bit, or for Alt or Win when the server maps no key to them.
std::optional<std::uint16_t> x11ModifiersOf(int modifiers, const X11ModifierMasks& masks);

}  // namespace vorn::host
