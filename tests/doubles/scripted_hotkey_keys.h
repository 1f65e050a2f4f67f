// Hotkey keys whose held state a test sets before each engine pass, by names: "shift alt f7"
// holds Shift, Alt and F7, "" releases everything.
//
// Thread: one test thread.
#pragma once

#include <sstream>
#include <stdexcept>
#include <string>

#include "engine/hotkey_keys.h"

namespace glimmora {

class ScriptedHotkeyKeys : public HotkeyKeys {
 public:
  HeldKeys Read() override { return held; }

  // Holds exactly the named keys (shift, alt, f6, f7, f8); an unknown name fails the test.
  void Hold(const std::string& names) {
    held = {};
    std::istringstream words(names);
    for (std::string word; words >> word;) {
      if (word == "shift") {
        held.shift = true;
      } else if (word == "alt") {
        held.alt = true;
      } else if (word == "f6" || word == "f7" || word == "f8") {
        held.function[word[1] - '6'] = true;
      } else {
        throw std::invalid_argument("unknown key " + word);
      }
    }
  }

  HeldKeys held;
};

}  // namespace glimmora
