#include "host/linux/x11_hot_key_registrar.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace vorn::host {

namespace {

constexpr std::uint32_t kXkAltL = 0xffe9;
constexpr std::uint32_t kXkAltR = 0xffea;
constexpr std::uint32_t kXkMetaL = 0xffe7;
constexpr std::uint32_t kXkSuperL = 0xffeb;
constexpr std::uint32_t kXkSuperR = 0xffec;
constexpr std::uint32_t kXkNumLock = 0xff7f;

// The keysyms of every key code, as the server maps them.
struct X11KeyboardMapping {
  xcb_keycode_t firstKeycode = 0;
  int keysymsPerKeycode = 0;
  std::vector<xcb_keysym_t> keysyms;
};

X11KeyboardMapping readKeyboardMapping(xcb_connection_t* connection) {
  X11KeyboardMapping mapping;
  const xcb_setup_t* setup = xcb_get_setup(connection);
  mapping.firstKeycode = setup->min_keycode;
  const int count = setup->max_keycode - setup->min_keycode + 1;
  auto* reply = xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
  if (!reply) return mapping;
  mapping.keysymsPerKeycode = reply->keysyms_per_keycode;
  const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
  mapping.keysyms.assign(keysyms, keysyms + xcb_get_keyboard_mapping_keysyms_length(reply));
  std::free(reply);
  return mapping;
}

// Whether the key code carries the keysym on any level.
bool keycodeHasKeysym(const X11KeyboardMapping& mapping, xcb_keycode_t keycode,
                      std::uint32_t keysym) {
  if (mapping.keysymsPerKeycode <= 0 || keycode < mapping.firstKeycode) return false;
  const std::size_t start =
      static_cast<std::size_t>(keycode - mapping.firstKeycode) * mapping.keysymsPerKeycode;
  for (int level = 0; level < mapping.keysymsPerKeycode; ++level) {
    if (start + level < mapping.keysyms.size() && mapping.keysyms[start + level] == keysym) {
      return true;
    }
  }
  return false;
}

}  // namespace

X11HotKeyRegistrar::X11HotKeyRegistrar(xcb_connection_t* connection, xcb_window_t root,
                                       std::function<void()> onPress)
    : connection_(connection), root_(root), onPress_(std::move(onPress)) {
  if (connection_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->installNativeEventFilter(this);
    filterInstalled_ = true;
  }
}

X11HotKeyRegistrar::~X11HotKeyRegistrar() {
  unregisterHotKey();
  if (filterInstalled_ && QCoreApplication::instance()) {
    QCoreApplication::instance()->removeNativeEventFilter(this);
  }
}

std::unique_ptr<X11HotKeyRegistrar> X11HotKeyRegistrar::forApplication(
    std::function<void()> onPress) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) {
    std::fprintf(stderr, "vorn_desktop: no X11 display, the boss key's global hot key is off\n");
    return std::make_unique<X11HotKeyRegistrar>(nullptr, 0, std::move(onPress));
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  return std::make_unique<X11HotKeyRegistrar>(connection, screen ? screen->root : 0,
                                              std::move(onPress));
}

X11ModifierMasks X11HotKeyRegistrar::readModifierMasks() const {
  X11ModifierMasks masks;
  auto* reply = xcb_get_modifier_mapping_reply(
      connection_, xcb_get_modifier_mapping(connection_), nullptr);
  if (!reply) return masks;
  const X11KeyboardMapping mapping = readKeyboardMapping(connection_);
  const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(reply);
  const int perModifier = reply->keycodes_per_modifier;
  // The eight modifiers in order: Shift, Lock, Control, Mod1 … Mod5.
  for (int modifier = 0; modifier < 8; ++modifier) {
    const auto mask = static_cast<std::uint16_t>(1u << modifier);
    for (int index = 0; index < perModifier; ++index) {
      const xcb_keycode_t keycode = keycodes[modifier * perModifier + index];
      if (keycode == 0) continue;
      const auto has = [&](std::uint32_t keysym) {
        return keycodeHasKeysym(mapping, keycode, keysym);
      };
      if (masks.alt == 0 && (has(kXkAltL) || has(kXkAltR) || has(kXkMetaL))) masks.alt = mask;
      if (masks.super == 0 && (has(kXkSuperL) || has(kXkSuperR))) masks.super = mask;
      if (masks.numLock == 0 && has(kXkNumLock)) masks.numLock = mask;
    }
  }
  std::free(reply);
  return masks;
}

std::optional<xcb_keycode_t> X11HotKeyRegistrar::keycodeOf(std::uint32_t keysym) const {
  const X11KeyboardMapping mapping = readKeyboardMapping(connection_);
  if (mapping.keysymsPerKeycode <= 0) return std::nullopt;
  const std::size_t keycodes = mapping.keysyms.size() / mapping.keysymsPerKeycode;
  // The first level first: Shift+1 is the key whose plain level is "1".
  for (int level = 0; level < mapping.keysymsPerKeycode; ++level) {
    for (std::size_t index = 0; index < keycodes; ++index) {
      if (mapping.keysyms[index * mapping.keysymsPerKeycode + level] == keysym) {
        return static_cast<xcb_keycode_t>(mapping.firstKeycode + index);
      }
    }
  }
  return std::nullopt;
}

std::vector<std::uint16_t> X11HotKeyRegistrar::lockVariants(std::uint16_t modifiers) const {
  std::vector<std::uint16_t> variants = {modifiers,
                                         static_cast<std::uint16_t>(modifiers | XCB_MOD_MASK_LOCK)};
  if (numLockMask_ != 0) {
    variants.push_back(static_cast<std::uint16_t>(modifiers | numLockMask_));
    variants.push_back(static_cast<std::uint16_t>(modifiers | numLockMask_ | XCB_MOD_MASK_LOCK));
  }
  return variants;
}

bool X11HotKeyRegistrar::registerHotKey(int modifiers, int virtualKey) {
  if (!connection_ || root_ == 0) return false;
  unregisterHotKey();
  const X11ModifierMasks masks = readModifierMasks();
  const std::optional<std::uint16_t> xModifiers = x11ModifiersOf(modifiers, masks);
  const std::optional<std::uint32_t> keysym = keysymOfVirtualKey(virtualKey);
  if (!xModifiers || !keysym) return false;
  const std::optional<xcb_keycode_t> keycode = keycodeOf(*keysym);
  if (!keycode) return false;
  numLockMask_ = masks.numLock;

  std::vector<xcb_void_cookie_t> cookies;
  const std::vector<std::uint16_t> variants = lockVariants(*xModifiers);
  // Without owner events: while one of our own windows has the focus, the
  // press and its release would go to that window instead of the root.
  for (const std::uint16_t variant : variants) {
    cookies.push_back(xcb_grab_key_checked(connection_, 0, root_, variant, *keycode,
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
  }
  std::vector<std::uint16_t> granted;
  bool taken = false;
  for (std::size_t index = 0; index < cookies.size(); ++index) {
    xcb_generic_error_t* error = xcb_request_check(connection_, cookies[index]);
    if (!error) {
      granted.push_back(variants[index]);
      continue;
    }
    // BadAccess: another client holds it; any other failure counts the same.
    taken = true;
    std::free(error);
  }
  keycode_ = *keycode;
  if (taken) {
    ungrab(granted);
    return false;
  }
  modifiers_ = *xModifiers;
  grabbed_ = granted;
  down_ = false;
  return true;
}

void X11HotKeyRegistrar::ungrab(const std::vector<std::uint16_t>& variants) {
  for (const std::uint16_t variant : variants) {
    xcb_ungrab_key(connection_, keycode_, root_, variant);
  }
  if (!variants.empty()) xcb_flush(connection_);
}

void X11HotKeyRegistrar::unregisterHotKey() {
  if (!connection_ || grabbed_.empty()) return;
  ungrab(grabbed_);
  grabbed_.clear();
  down_ = false;
}

bool X11HotKeyRegistrar::nativeEventFilter(const QByteArray& eventType, void* message,
                                           qintptr*) {
  if (grabbed_.empty() || eventType != "xcb_generic_event_t") return false;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  const std::uint8_t type = event->response_type & 0x7f;
  if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
  const auto* key = static_cast<const xcb_key_press_event_t*>(message);
  if (key->detail != keycode_ || key->event != root_) return false;
  // The release comes whatever modifiers are still held (the grab holds the
  // keyboard until then).
  if (type == XCB_KEY_RELEASE) {
    down_ = false;
    lastReleaseTime_ = key->time;
    return true;
  }
  const auto lockBits = static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | numLockMask_);
  if ((key->state & 0xff & ~lockBits) != modifiers_) return false;
  // An auto-repeat press follows its release at the same time.
  const bool repeat = down_ || (lastReleaseTime_ != 0 && key->time == lastReleaseTime_);
  down_ = true;
  if (!repeat && onPress_) onPress_();
  return true;
}

}  // namespace vorn::host
