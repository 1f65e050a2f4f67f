/*
 * Turns successive key snapshots into counts of Shift+Alt+F6/F7/F8 presses, which Take hands out
 * and resets.
 */
#include "hotkeys/chord_presses.h"

namespace glimmora {

void ChordPresses::Follow(const HeldKeys& keys) {
  for (std::size_t k = 0; k < held_.size(); ++k) {
    const bool held = keys.shift && keys.alt && keys.function[k];
    // Only a change from not held to held counts, so a chord held across many snapshots counts
    // once.
    if (held && !held_[k]) ++presses_[k];
    held_[k] = held;
  }
}

std::array<int, 3> ChordPresses::Take() {
  const std::array<int, 3> presses = presses_;
  presses_ = {};
  return presses;
}

}  // namespace glimmora
