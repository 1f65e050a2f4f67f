// KeyboardLeds over the kernel's LED class, for sessions where X cannot reach the real
// keyboard (Wayland): the lock LEDs of every keyboard, `<leds>/input*::numlock`,
// `::capslock` and `::scrolllock`, each read and written through its `brightness` file. Only
// the LED changes; the lock itself (what the keys type) stays as the user left it.
//
// Every LED is a lamp of its own: SetKeyboardLed compares and writes each LED of the key by
// itself, SampleLockKeys saves each LED's state and RestoreLockKeys gives each LED its own
// state back, so keyboards that showed different states each get theirs, and one keyboard
// that cannot be read or written does not hold up the others. A key's state (KeyState, and
// the saved states in the process state) is that of its first LED that can be read. The LEDs
// are found once, by the constructor; a keyboard plugged in later is not driven.
//
// Triggers: the kernel removes an LED's trigger (by default kbd-numlock, kbd-capslock,
// kbd-scrolllock, through which the text consoles' lock keys drive it) whenever 0 is written
// to its brightness. The trigger active at start is kept, and RestoreLockKeys writes it back
// after the brightness: activating the trigger sets the LED from the console's lock state,
// whereas a 0 written after it would remove it again.
//
// Writing needs permission (scripts/install-udev-rule.sh --keyboard-leds). An LED that cannot
// be written is still read; the first refusal is reported once on the error stream, and the
// other outputs carry on. An LED that went away (ENODEV or ENOENT: its keyboard was
// unplugged) is dropped, with one message for each keyboard.
//
// Thread: any; calls are serialised by a mutex of their own.
#pragma once

#include <array>
#include <cstdio>
#include <mutex>
#include <optional>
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

  // True when at least one lock LED is known.
  bool HasLeds() const;

  int KeyState(char key) override;
  // Switches each LED of the key to the opposite of its own state.
  void PressAndRelease(char key) override;
  void SetKeyboardLed(char key, int on) override;
  void SampleLockKeys(ProcessState& state) override;
  // Gives each LED the state SampleLockKeys saved for it (or the state it had at start) and
  // its trigger back; the saved states in `state` are not used.
  void RestoreLockKeys(const ProcessState& state) override;

 private:
  struct Led {
    std::string folder;    // <leds>/input3::capslock
    std::string keyboard;  // input3
    int fd = -1;           // the brightness file, open for reading
    bool writable = false;
    std::string lit;      // what is written to light it: its max_brightness, or "1"
    std::string trigger;  // the trigger active at start; empty for none
    int saved = 0;        // 1 when it was lit at the last sampling
    bool gone = false;    // went away; dropped at the end of the call
  };
  // The LEDs of Num Lock, Caps Lock and Scroll Lock (in that order); nullptr for another id.
  std::vector<Led>* LedsOf(char key);
  // The rest require mutex_.
  // 1 when the LED is lit, 0 when dark; nothing when it cannot be read.
  std::optional<int> Lit(Led& led);
  // Lights or darkens the LED; false when it could not be written.
  bool WriteBrightness(Led& led, int on);
  // Writes `value` into the LED's file `file`, opened with O_WRONLY and `flags`; false when
  // it could not be. Sysfs takes the value whole either way; O_TRUNC, as a shell's `echo >`
  // gives it, matters only for a plain file standing in for it.
  bool Write(Led& led, const char* file, const std::string& value, int flags);
  // The LED's active trigger (empty for none); nothing when it cannot be read.
  static std::optional<std::string> ActiveTrigger(const Led& led);
  void Restore(Led& led);
  // Marks the LED gone and reports its keyboard once.
  void Gone(Led& led);
  // Closes and forgets the LEDs that went away.
  void DropGone();
  // Reports once that an LED file cannot be written.
  void ReportUnwritable(const std::string& path, int error);

  mutable std::mutex mutex_;
  std::array<std::vector<Led>, 3> leds_;  // guarded by mutex_
  std::FILE* messages_;
  bool reported_ = false;                   // guarded by mutex_
  std::vector<std::string> goneKeyboards_;  // reported as gone; guarded by mutex_
};

}  // namespace glimmora
