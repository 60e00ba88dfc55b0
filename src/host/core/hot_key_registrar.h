#pragma once

namespace vorn::host {

// The operating system's side of the boss key's global hot key: one hot key at
// a time, given as the modifier bits of RegisterHotKey (Alt 1, Ctrl 2, Shift
// 4, Win 8, no-repeat 0x4000) and a Windows virtual-key code.
class HotKeyRegistrar {
 public:
  virtual ~HotKeyRegistrar() = default;

  // Registers the hot key; false when the system refuses it (held by another
  // program, or a key or modifier it cannot map).
  virtual bool registerHotKey(int modifiers, int virtualKey) = 0;
  // Releases the hot key registered last.
  virtual void unregisterHotKey() = 0;
};

}  // namespace vorn::host
