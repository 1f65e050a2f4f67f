// HotkeyKeys over X11, whichever window has the focus. Shift and Alt count on either side;
// every key is found through its keysym in the server's keymap. The display connection is
// opened once, by the constructor, and used by the engine thread alone. Without a display
// (a pure Wayland session) every key reads as released.
//
// The keyboard's state is read once with XQueryKeymap and then followed through the X Input
// extension's raw key events, which reach the root window from any program: a Read takes the
// events that have arrived and costs no round trip to the server. The combinations' presses
// are counted event by event, so each quick chord between two Reads counts; a key pressed
// and released between two Reads reads as held once. Without that extension every Read asks
// the server with XQueryKeymap, and only a combination held at a Read can count.
//
// Thread: the engine thread.
#pragma once

#include <array>
#include <string>

#include "hotkeys/chord_presses.h"
#include "hotkeys/hotkey_keys.h"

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
  using Keymap = std::array<char, 32>;  // one bit per key code, as XQueryKeymap gives it

  void Connect(const char* displayName);
  bool FollowRawEvents();
  void TakeEvents();
  // The keys of the hotkeys as `keymap` holds them.
  HeldKeys KeysOf(const Keymap& keymap) const;

  Display* display_ = nullptr;
  int inputOpcode_ = -1;  // the X Input extension's major opcode; -1: every Read queries
  Keymap held_{};         // keys held now
  Keymap pressed_{};      // keys pressed since the last Read
  ChordPresses chords_;
  // Key codes, 0 where the keymap has no key for the keysym.
  std::array<unsigned char, 2> shift_{};
  std::array<unsigned char, 2> alt_{};
  std::array<unsigned char, 3> function_{};
};

}  // namespace glimmora
