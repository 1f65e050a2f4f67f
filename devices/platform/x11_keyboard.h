// KeyboardLeds over X11: the lock states are the XKB indicators "Caps Lock", "Num Lock" and
// "Scroll Lock", a held key is seen in XQueryKeymap, and a lock is toggled by an XTest
// press and release of its key; when the key does not move its indicator (Scroll Lock in
// most X keymaps binds no modifier), the indicator is switched directly. Without a display
// (or without XKB/XTest) every call does nothing and every state reads 0.
//
// The indicators are read once and then followed through the server's XKB indicator
// notifications, which come only when a lock changes: reading a lock state costs no round
// trip to the server.
//
// Thread: any; one display connection of its own, used under a mutex.
#pragma once

#include <mutex>
#include <string>

#include "devices/keyboard_leds.h"

typedef struct _XDisplay Display;

namespace glimmora {

class X11Keyboard : public KeyboardLeds {
 public:
  // Connects to the display named by DISPLAY.
  X11Keyboard();
  // Connects to the named display, e.g. ":5".
  explicit X11Keyboard(const std::string& displayName);
  ~X11Keyboard() override;
  X11Keyboard(const X11Keyboard&) = delete;
  X11Keyboard& operator=(const X11Keyboard&) = delete;

  // True when a display with XKB and XTest is connected.
  bool HasDisplay() const { return display_ != nullptr; }

  int KeyState(char key) override;
  void PressAndRelease(char key) override;

 private:
  struct Key {
    unsigned long indicator = 0;  // atom of the XKB indicator name
    unsigned char keycode = 0;
    int index = 0;  // the indicator's bit in the server's indicator state
  };

  void Connect(const char* displayName);
  const Key* Find(char key) const;
  // The XKB indicator's state. Requires mutex_ and a display.
  bool IndicatorOn(const Key& key);
  // Takes the notifications that have arrived. Requires mutex_ and a display.
  void TakeEvents();

  std::mutex mutex_;
  Display* display_ = nullptr;   // guarded by mutex_ after construction
  int xkbEvent_ = 0;             // the XKB extension's event code
  unsigned int indicators_ = 0;  // guarded by mutex_; one bit per indicator, as notified
  Key caps_;
  Key num_;
  Key scroll_;
};

}  // namespace glimmora
