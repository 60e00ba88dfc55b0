#pragma once

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/core/hot_key_registrar.h"
#include "host/linux/x11_key_mapping.h"

namespace vorn::host {

// The boss key's global hot key on X11: a key grab on the root window through
// Qt's own xcb connection, for the four CapsLock/NumLock variants of the
// modifiers. Presses come through a native event filter; a held-down key
// reports once (an auto-repeat press carries the time of the release just
// before it). Without X11 (offscreen, Wayland) every registration is refused.
class X11HotKeyRegistrar final : public HotKeyRegistrar, public QAbstractNativeEventFilter {
 public:
  // `connection` and `root` null/0: no X11.
  X11HotKeyRegistrar(xcb_connection_t* connection, xcb_window_t root, std::function<void()> onPress);
  ~X11HotKeyRegistrar() override;
  X11HotKeyRegistrar(const X11HotKeyRegistrar&) = delete;
  X11HotKeyRegistrar& operator=(const X11HotKeyRegistrar&) = delete;

  // On Qt's connection when the application runs on X11, else without X11
  // (one line on standard error says so).
  static std::unique_ptr<X11HotKeyRegistrar> forApplication(std::function<void()> onPress);

  bool registerHotKey(int modifiers, int virtualKey) override;
  void unregisterHotKey() override;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

 private:
  X11ModifierMasks readModifierMasks() const;
  std::optional<xcb_keycode_t> keycodeOf(std::uint32_t keysym) const;
  std::vector<std::uint16_t> lockVariants(std::uint16_t modifiers) const;
  void ungrab(const std::vector<std::uint16_t>& variants);

  xcb_connection_t* connection_;
  xcb_window_t root_;
  std::function<void()> onPress_;
  bool filterInstalled_ = false;
  // The grab in force: its key code and modifiers, and what was grabbed.
  xcb_keycode_t keycode_ = 0;
  std::uint16_t modifiers_ = 0;
  std::vector<std::uint16_t> grabbed_;
  std::uint16_t numLockMask_ = 0;
  bool down_ = false;
  xcb_timestamp_t lastReleaseTime_ = 0;
};

}  // namespace vorn::host
