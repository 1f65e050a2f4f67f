// KeyboardLeds over the kernel's LED class, for sessions where X cannot reach the real
// keyboard (Wayland): the lock LEDs of every keyboard, `<leds>/input*::numlock`,
// `::capslock` and `::scrolllock`, each read and written through its `brightness` file. Only
// the LED changes; the lock itself (what the keys type) stays as the user left it.
//
// A key's state is that of the first of its LEDs (by name); a press sets every LED of that
// key to the opposite state, so all keyboards show the same. The LEDs are found once, by the
// constructor; a keyboard plugged in later is not driven.
//
// Writing needs permission (scripts/install-udev-rule.sh --keyboard-leds). An LED that cannot
// be written is still read; the first refusal is reported once on the error stream, and the
// other outputs carry on.
//
// Thread: any; calls are serialised by a mutex of their own.
#pragma once

#include <array>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "devices/keyboard_leds.h"

namespace glimmora {

class LedClassKeyboard : public KeyboardLeds {
 public:
  // The system's LED class folder, "/sys/class/leds" (or `$SYSFS_PATH/class/leds`, the
  // convention udev's tools follow for another sysfs tree).
  static std::string SystemLedFolder();

  // `leds`: the folder that holds the LED class entries. Messages go to `messages`.
  explicit LedClassKeyboard(const std::string& leds, std::FILE* messages = stderr);
  ~LedClassKeyboard() override;
  LedClassKeyboard(const LedClassKeyboard&) = delete;
  LedClassKeyboard& operator=(const LedClassKeyboard&) = delete;

  // True when at least one lock LED was found.
  bool HasLeds() const;

  int KeyState(char key) override;
  void PressAndRelease(char key) override;

 private:
  struct Led {
    std::string path;  // the brightness file
    int fd = -1;
    bool writable = false;
    std::string lit;  // what is written to light it: its max_brightness, or "1"
  };
  // The LEDs of Num Lock, Caps Lock and Scroll Lock (in that order); nullptr for another id.
  std::vector<Led>* LedsOf(char key);
  // Reports once that an LED cannot be written. Requires mutex_.
  void ReportUnwritable(const Led& led, int error);

  std::mutex mutex_;
  std::array<std::vector<Led>, 3> leds_;  // guarded by mutex_
  std::FILE* messages_;
  bool reported_ = false;  // guarded by mutex_
};

}  // namespace glimmora
