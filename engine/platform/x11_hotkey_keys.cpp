/*
 * Reads whether Shift, Alt and F6..F8 are held by polling the X server's keymap. Connect resolves
 * each keysym to a keycode once, and Read tests those keycodes' bits in each snapshot.
 */
#include "engine/platform/x11_hotkey_keys.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace glimmora {
namespace {

// The keymap has one bit per keycode, eight keycodes to a byte. Keycode 0 stands for an unmapped
// keysym and always reads as released.
bool Held(const char (&keymap)[32], unsigned char keycode) {
  return keycode != 0 && (keymap[keycode / 8] & (1 << (keycode % 8))) != 0;
}

}  // namespace

// A null name makes Xlib use the DISPLAY environment variable.
X11HotkeyKeys::X11HotkeyKeys() { Connect(nullptr); }

X11HotkeyKeys::X11HotkeyKeys(const std::string& displayName) { Connect(displayName.c_str()); }

X11HotkeyKeys::~X11HotkeyKeys() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void X11HotkeyKeys::Connect(const char* displayName) {
  display_ = XOpenDisplay(displayName);
  if (display_ == nullptr) return;
  // XKeysymToKeycode gives 0 for a keysym that has no key, and Held treats that as never pressed.
  auto code = [this](KeySym sym) { return static_cast<unsigned char>(XKeysymToKeycode(display_, sym)); };
  shift_ = {code(XK_Shift_L), code(XK_Shift_R)};
  alt_ = {code(XK_Alt_L), code(XK_Alt_R)};
  function_ = {code(XK_F6), code(XK_F7), code(XK_F8)};
}

HeldKeys X11HotkeyKeys::Read() {
  HeldKeys held;
  // Without a connection every field keeps its default, so every key reads as released.
  if (display_ == nullptr) return held;
  char keymap[32] = {};
  XQueryKeymap(display_, keymap);
  held.shift = Held(keymap, shift_[0]) || Held(keymap, shift_[1]);
  held.alt = Held(keymap, alt_[0]) || Held(keymap, alt_[1]);
  for (int k = 0; k < 3; ++k) held.function[k] = Held(keymap, function_[k]);
  return held;
}

}  // namespace glimmora
