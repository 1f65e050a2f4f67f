// The keys of the global hotkeys, whichever program has the focus: which are held, and how
// often each combination was pressed since the last read.
//
// The real implementations are hotkeys/platform/x11_hotkey_keys.h and, on Wayland,
// hotkeys/platform/portal_hotkey_keys.h; without a display every key reads as released.
// Thread: the engine thread.
#pragma once

#include <array>

namespace glimmora {

// Shift and Alt on either side, and F6, F7, F8 (in this order): held now, or pressed at some
// moment since the last Read. `presses`: how often Shift+Alt+F6, F7 and F8 were pressed since
// the last Read, each press once however short, also when it began and ended between two
// Reads (key-macro tools send a whole chord within a few milliseconds).
struct HeldKeys {
  bool shift = false;
  bool alt = false;
  std::array<bool, 3> function{};
  std::array<int, 3> presses{};
};

class HotkeyKeys {
 public:
  virtual ~HotkeyKeys() = default;

  virtual HeldKeys Read() = 0;
};

}  // namespace glimmora
