/*
 * Follows the hotkey keys of an X display as a 256-bit keymap, one bit per key code. Connect opens
 * the display, looks up the key codes and, through FollowRawEvents, switches to raw X Input
 * events; if that fails, inputOpcode_ is -1 and Read polls XQueryKeymap instead. In the event path
 * TakeEvents updates held_ and pressed_ and feeds chords_ after each event, and Read merges both
 * maps, clears pressed_ and takes the counted presses from chords_.
 */
#include "hotkeys/platform/x11_hotkey_keys.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

namespace glimmora {
namespace {

bool Held(const std::array<char, 32>& keymap, unsigned char keycode) {
  // Key code 0 means the keysym has no key, so it reads as released; for example, code 74 is bit 2
  // of byte 9.
  return keycode != 0 && (keymap[keycode / 8] & (1 << (keycode % 8))) != 0;
}

void Mark(std::array<char, 32>& keymap, int keycode, bool held) {
  // Codes outside 0..255 are ignored, so an event's detail can never index past the 32 bytes.
  if (keycode < 0 || keycode >= 256) return;
  const char bit = static_cast<char>(1 << (keycode % 8));
  keymap[static_cast<std::size_t>(keycode / 8)] =
      static_cast<char>(held ? keymap[static_cast<std::size_t>(keycode / 8)] | bit
                             : keymap[static_cast<std::size_t>(keycode / 8)] & ~bit);
}

}  // namespace

X11HotkeyKeys::X11HotkeyKeys() { Connect(nullptr); }

X11HotkeyKeys::X11HotkeyKeys(const std::string& displayName) { Connect(displayName.c_str()); }

X11HotkeyKeys::~X11HotkeyKeys() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void X11HotkeyKeys::Connect(const char* displayName) {
  display_ = XOpenDisplay(displayName);
  if (display_ == nullptr) return;
  auto code = [this](KeySym sym) { return static_cast<unsigned char>(XKeysymToKeycode(display_, sym)); };
  shift_ = {code(XK_Shift_L), code(XK_Shift_R)};
  alt_ = {code(XK_Alt_L), code(XK_Alt_R)};
  function_ = {code(XK_F6), code(XK_F7), code(XK_F8)};
  // XQueryExtension may already have set inputOpcode_ before a later step fails, so it is reset
  // here to make Read poll.
  if (!FollowRawEvents()) inputOpcode_ = -1;
}

// Asks for the raw key events of the master keyboards at the root window (X Input 2.1 or
// later delivers them whatever grabs or focus), then reads the state they start from: an
// event that comes in between finds its key already marked, which is harmless.
bool X11HotkeyKeys::FollowRawEvents() {
  int event = 0;
  int error = 0;
  if (!XQueryExtension(display_, "XInputExtension", &inputOpcode_, &event, &error)) return false;
  int major = 2;
  int minor = 1;
  // major and minor go in as 2.1 and come back as the server's version; below 2.1 the raw events
  // are not used.
  if (XIQueryVersion(display_, &major, &minor) != Success || (major == 2 && minor < 1)) return false;
  unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
  XISetMask(bits, XI_RawKeyPress);
  XISetMask(bits, XI_RawKeyRelease);
  XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
  if (XISelectEvents(display_, DefaultRootWindow(display_), &mask, 1) != Success) return false;
  XQueryKeymap(display_, held_.data());
  chords_.Follow(KeysOf(held_));
  return true;
}

void X11HotkeyKeys::TakeEvents() {
  // Only events that have already arrived are drained, so Read never blocks.
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    XGenericEventCookie& cookie = event.xcookie;
    // Any other event, or one whose data cannot be fetched, is skipped without XFreeEventData.
    if (cookie.type != GenericEvent || cookie.extension != inputOpcode_ || !XGetEventData(display_, &cookie)) {
      continue;
    }
    const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
    if (cookie.evtype == XI_RawKeyPress) {
      Mark(held_, raw->detail, true);
      Mark(pressed_, raw->detail, true);
    } else if (cookie.evtype == XI_RawKeyRelease) {
      Mark(held_, raw->detail, false);
    }
    XFreeEventData(display_, &cookie);
    // chords_ is fed after every event, so it sees each intermediate state of a chord, not only
    // the state at Read.
    chords_.Follow(KeysOf(held_));
  }
}

HeldKeys X11HotkeyKeys::Read() {
  if (display_ == nullptr) return HeldKeys();
  Keymap keymap{};
  if (inputOpcode_ < 0) {
    XQueryKeymap(display_, keymap.data());
    chords_.Follow(KeysOf(keymap));
  } else {
    TakeEvents();
    // Example: F6 pressed and released since the last Read has its bit clear in held_ but set in
    // pressed_, so this Read shows F6 held; clearing pressed_ makes the next Read show it
    // released.
    for (std::size_t i = 0; i < keymap.size(); ++i) keymap[i] = static_cast<char>(held_[i] | pressed_[i]);
    pressed_ = {};
  }
  HeldKeys held = KeysOf(keymap);
  held.presses = chords_.Take();
  return held;
}

HeldKeys X11HotkeyKeys::KeysOf(const Keymap& keymap) const {
  HeldKeys held;
  held.shift = Held(keymap, shift_[0]) || Held(keymap, shift_[1]);
  held.alt = Held(keymap, alt_[0]) || Held(keymap, alt_[1]);
  for (int k = 0; k < 3; ++k) held.function[k] = Held(keymap, function_[k]);
  return held;
}

}  // namespace glimmora
