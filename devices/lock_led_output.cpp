#include "devices/lock_led_output.h"

#include "devices/keyboard_leds.h"

namespace glimmora {

void LockLedOutput::Send(const OutputFrame& frame) {
  if (!frame.lockLeds) return;
  const char keys[3] = {'n', 'c', 's'};
  for (int i = 0; i < 3; ++i) keyboard_.SetKeyboardLed(keys[i], (*frame.lockLeds)[i]);
}

}  // namespace glimmora
