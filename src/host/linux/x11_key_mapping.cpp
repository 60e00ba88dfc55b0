#include "host/linux/x11_key_mapping.h"

namespace vorn::host {

namespace {

// X11 keysyms (keysymdef.h).
constexpr std::uint32_t kXkBackSpace = 0xff08;
constexpr std::uint32_t kXkTab = 0xff09;
constexpr std::uint32_t kXkReturn = 0xff0d;
constexpr std::uint32_t kXkPause = 0xff13;
constexpr std::uint32_t kXkEscape = 0xff1b;
constexpr std::uint32_t kXkHome = 0xff50;
constexpr std::uint32_t kXkLeft = 0xff51;
constexpr std::uint32_t kXkPrior = 0xff55;
constexpr std::uint32_t kXkNext = 0xff56;
constexpr std::uint32_t kXkEnd = 0xff57;
constexpr std::uint32_t kXkPrint = 0xff61;
constexpr std::uint32_t kXkInsert = 0xff63;
constexpr std::uint32_t kXkKp0 = 0xffb0;
constexpr std::uint32_t kXkKpMultiply = 0xffaa;
constexpr std::uint32_t kXkF1 = 0xffbe;
constexpr std::uint32_t kXkDelete = 0xffff;

// Windows virtual-key codes.
constexpr int kVkBack = 0x08;
constexpr int kVkTab = 0x09;
constexpr int kVkReturn = 0x0D;
constexpr int kVkPause = 0x13;
constexpr int kVkEscape = 0x1B;
constexpr int kVkSpace = 0x20;
constexpr int kVkPrior = 0x21;
constexpr int kVkNext = 0x22;
constexpr int kVkEnd = 0x23;
constexpr int kVkHome = 0x24;
constexpr int kVkLeft = 0x25;
constexpr int kVkDown = 0x28;
constexpr int kVkSnapshot = 0x2C;
constexpr int kVkInsert = 0x2D;
constexpr int kVkDelete = 0x2E;
constexpr int kVkNumpad0 = 0x60;
constexpr int kVkNumpad9 = 0x69;
constexpr int kVkMultiply = 0x6A;
constexpr int kVkDivide = 0x6F;
constexpr int kVkF1 = 0x70;
constexpr int kVkF24 = 0x87;

constexpr int kModAltBit = 1;
constexpr int kModControlBit = 2;
constexpr int kModShiftBit = 4;
constexpr int kModWinBit = 8;
constexpr int kModNoRepeatBit = 0x4000;
constexpr std::uint16_t kXShiftMask = 1;
constexpr std::uint16_t kXControlMask = 4;

// The punctuation keys of a US layout (VK_OEM_*), as their unshifted keysym.
std::optional<std::uint32_t> punctuationKeysym(int virtualKey) {
  switch (virtualKey) {
    case 0xBA: return ';';
    case 0xBB: return '=';
    case 0xBC: return ',';
    case 0xBD: return '-';
    case 0xBE: return '.';
    case 0xBF: return '/';
    case 0xC0: return '`';
    case 0xDB: return '[';
    case 0xDC: return '\\';
    case 0xDD: return ']';
    case 0xDE: return '\'';
    default: return std::nullopt;
  }
}

std::optional<std::uint32_t> namedKeysym(int virtualKey) {
  switch (virtualKey) {
    case kVkBack: return kXkBackSpace;
    case kVkTab: return kXkTab;
    case kVkReturn: return kXkReturn;
    case kVkPause: return kXkPause;
    case kVkEscape: return kXkEscape;
    case kVkSpace: return ' ';
    case kVkPrior: return kXkPrior;
    case kVkNext: return kXkNext;
    case kVkEnd: return kXkEnd;
    case kVkHome: return kXkHome;
    case kVkSnapshot: return kXkPrint;
    case kVkInsert: return kXkInsert;
    case kVkDelete: return kXkDelete;
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<std::uint32_t> keysymOfVirtualKey(int virtualKey) {
  if (virtualKey >= 'A' && virtualKey <= 'Z') {
    return static_cast<std::uint32_t>(virtualKey - 'A' + 'a');
  }
  if (virtualKey >= '0' && virtualKey <= '9') return static_cast<std::uint32_t>(virtualKey);
  // Left, Up, Right, Down: the same order in both.
  if (virtualKey >= kVkLeft && virtualKey <= kVkDown) {
    return kXkLeft + static_cast<std::uint32_t>(virtualKey - kVkLeft);
  }
  if (virtualKey >= kVkNumpad0 && virtualKey <= kVkNumpad9) {
    return kXkKp0 + static_cast<std::uint32_t>(virtualKey - kVkNumpad0);
  }
  // Multiply, Add, Separator, Subtract, Decimal, Divide: the same order too.
  if (virtualKey >= kVkMultiply && virtualKey <= kVkDivide) {
    return kXkKpMultiply + static_cast<std::uint32_t>(virtualKey - kVkMultiply);
  }
  if (virtualKey >= kVkF1 && virtualKey <= kVkF24) {
    return kXkF1 + static_cast<std::uint32_t>(virtualKey - kVkF1);
  }
  if (const auto named = namedKeysym(virtualKey)) return named;
  return punctuationKeysym(virtualKey);
}

std::optional<std::uint16_t> x11ModifiersOf(int modifiers, const X11ModifierMasks& masks) {
  constexpr int kKnownBits = kModAltBit | kModControlBit | kModShiftBit | kModWinBit |
                             kModNoRepeatBit;
  if ((modifiers & ~kKnownBits) != 0) return std::nullopt;
  std::uint16_t mask = 0;
  if ((modifiers & kModAltBit) != 0) {
    if (masks.alt == 0) return std::nullopt;
    mask |= masks.alt;
  }
  if ((modifiers & kModControlBit) != 0) mask |= kXControlMask;
  if ((modifiers & kModShiftBit) != 0) mask |= kXShiftMask;
  if ((modifiers & kModWinBit) != 0) {
    if (masks.super == 0) return std::nullopt;
    mask |= masks.super;
  }
  return mask;
}

}  // namespace vorn::host
