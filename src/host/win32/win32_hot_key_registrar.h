#pragma once

#include "host/core/hot_key_registrar.h"

namespace vorn::host {

class Win32Window;

// The boss key's global hot key on the window's handle, under the fixed
// identifier 0x2A17; the window must exist while a hot key is registered.
class Win32HotKeyRegistrar final : public HotKeyRegistrar {
 public:
  explicit Win32HotKeyRegistrar(const Win32Window& window) : window_(window) {}

  bool registerHotKey(int modifiers, int virtualKey) override;
  void unregisterHotKey() override;

 private:
  const Win32Window& window_;
};

}  // namespace vorn::host
