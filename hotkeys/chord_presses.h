// Counts the presses of Shift+Alt+F6, F7 and F8 from the keys' states, followed in the order
// in which they change: a combination is pressed when the last of its three keys goes down
// while the other two are held. A combination held on counts once, whatever the key repeat.
//
// Thread: one thread, the one that follows the keys.
#pragma once

#include <array>

#include "hotkeys/hotkey_keys.h"

namespace glimmora {

class ChordPresses {
 public:
  // The keys held after one change (`presses` is not looked at).
  void Follow(const HeldKeys& keys);
  // The presses counted since the last Take.
  std::array<int, 3> Take();

 private:
  std::array<bool, 3> held_{};
  std::array<int, 3> presses_{};
};

}  // namespace glimmora
