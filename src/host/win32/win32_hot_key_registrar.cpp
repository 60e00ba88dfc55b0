#include "win32_hot_key_registrar.h"

#include "host/core/boss_hot_key.h"
#include "win32_window.h"

namespace vorn::host {

bool Win32HotKeyRegistrar::registerHotKey(int modifiers, int virtualKey) {
  return RegisterHotKey(window_.NativeHandle(), kBossHotKeyId, static_cast<UINT>(modifiers),
                        static_cast<UINT>(virtualKey)) != FALSE;
}

void Win32HotKeyRegistrar::unregisterHotKey() {
  UnregisterHotKey(window_.NativeHandle(), kBossHotKeyId);
}

}  // namespace vorn::host
