// Hotkey keys whose held state a test sets before each engine pass, by names: "shift alt f7"
// holds Shift, Alt and F7, "" releases everything. A combination counts as pressed when it
// becomes held; Tap presses and releases keys between two passes, as a key-macro tool does.
//
// Thread: one test thread.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

#include "hotkeys/chord_presses.h"
#include "hotkeys/hotkey_keys.h"

namespace glimmora {

class ScriptedHotkeyKeys : public HotkeyKeys {
 public:
  // What is held, what was tapped since the last Read (held once, as X reports it), and the
  // presses since the last Read.
  HeldKeys Read() override {
    HeldKeys keys = held_;
    keys.shift = keys.shift || tapped_.shift;
    keys.alt = keys.alt || tapped_.alt;
    for (int k = 0; k < 3; ++k) keys.function[k] = keys.function[k] || tapped_.function[k];
    keys.presses = chords_.Take();
    tapped_ = {};
    return keys;
  }

  // Holds exactly the named keys (shift, alt, f6, f7, f8); an unknown name fails the test.
  void Hold(const std::string& names) {
    held_ = Parse(names);
    chords_.Follow(held_);
  }

  // The named keys pressed together on top of those held, and released again.
  void Tap(const std::string& names) {
    HeldKeys keys = Parse(names);
    keys.shift = keys.shift || held_.shift;
    keys.alt = keys.alt || held_.alt;
    for (int k = 0; k < 3; ++k) keys.function[k] = keys.function[k] || held_.function[k];
    chords_.Follow(keys);
    chords_.Follow(held_);
    tapped_ = keys;
  }

 private:
  static HeldKeys Parse(const std::string& names) {
    HeldKeys keys;
    std::istringstream words(names);
    for (std::string word; words >> word;) {
      if (word == "shift") {
        keys.shift = true;
      } else if (word == "alt") {
        keys.alt = true;
      } else if (word == "f6" || word == "f7" || word == "f8") {
        keys.function[word[1] - '6'] = true;
      } else {
        throw std::invalid_argument("unknown key " + word);
      }
    }
    return keys;
  }

  HeldKeys held_;
  HeldKeys tapped_;
  ChordPresses chords_;
};

}  // namespace glimmora
