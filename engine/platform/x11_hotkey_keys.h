// HotkeyKeys over X11: the whole keyboard's state from XQueryKeymap, whichever window has the
// focus. Shift and Alt count on either side; every key is found through its keysym in the
// server's keymap. The display connection is opened once, by the constructor, and used by
// the engine thread alone. Without a display (a pure Wayland session) every key reads as
// released.
//
// Thread: the engine thread.
#pragma once

#include <array>
#include <string>

#include "engine/hotkey_keys.h"

typedef struct _XDisplay Display;

namespace glimmora {

class X11HotkeyKeys : public HotkeyKeys {
 public:
  // Connects to the display named by DISPLAY.
  X11HotkeyKeys();
  // Connects to the named display, e.g. ":5".
  explicit X11HotkeyKeys(const std::string& displayName);
  ~X11HotkeyKeys() override;
  X11HotkeyKeys(const X11HotkeyKeys&) = delete;
  X11HotkeyKeys& operator=(const X11HotkeyKeys&) = delete;

  bool HasDisplay() const { return display_ != nullptr; }

  HeldKeys Read() override;

 private:
  void Connect(const char* displayName);

  Display* display_ = nullptr;
  // Key codes, 0 where the keymap has no key for the keysym.
  std::array<unsigned char, 2> shift_{};
  std::array<unsigned char, 2> alt_{};
  std::array<unsigned char, 3> function_{};
};

}  // namespace glimmora
