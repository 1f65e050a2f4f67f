// The lock-key LEDs as an output device: Num, Caps, then Scroll Lock; off: nothing (the lock
// keys get their saved states back when the program ends).
//
// Thread: as every output device (devices/output_device.h).
#pragma once

#include "devices/output_device.h"

namespace glimmora {

class KeyboardLeds;

class LockLedOutput : public OutputDevice {
 public:
  explicit LockLedOutput(KeyboardLeds& keyboard) : keyboard_(keyboard) {}
  bool Takes(const OutputFrame& frame) const override { return frame.lockLeds.has_value(); }
  void Send(const OutputFrame& frame) override;
  void SwitchOff() override {}
  bool Ready() const override { return true; }

 private:
  KeyboardLeds& keyboard_;
};

}  // namespace glimmora
