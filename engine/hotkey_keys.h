// The keys of the global hotkeys as the keyboard holds them right now, whichever program
// has the focus.
//
// The real implementation is engine/platform/x11_hotkey_keys.h; without a display every key
// reads as released. Thread: the engine thread.
#pragma once

#include <array>

namespace glimmora {

// Which keys are held down: Shift and Alt on either side, and F6, F7, F8 (in this order).
struct HeldKeys {
  bool shift = false;
  bool alt = false;
  std::array<bool, 3> function{};
};

class HotkeyKeys {
 public:
  virtual ~HotkeyKeys() = default;

  virtual HeldKeys Read() = 0;
};

}  // namespace glimmora
