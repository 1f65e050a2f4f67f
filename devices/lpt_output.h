// The parallel port as an output device: register 888 (data), then 890 (control), while the
// port library reaches a port; the registers show the channels switched on during the pass
// (devices/lpt_registers.h) while the LptToggle option is on, the all-off values while it is
// off; off: 888 <- 0, 890 <- 11, then the port library is unloaded.
//
// Thread: as every output device (devices/output_device.h).
#pragma once

#include "devices/output_device.h"

namespace glimmora {

class ControlStore;
class PortLibrary;

class LptOutput : public OutputDevice {
 public:
  LptOutput(PortLibrary& port, const ControlStore& store) : port_(port), store_(store) {}
  // A library that reaches no port would drop the writes: its sender thread is not woken.
  bool Takes(const OutputFrame& frame) const override { return frame.lamps.has_value() && Ready(); }
  void Send(const OutputFrame& frame) override;
  void SwitchOff() override;
  bool Ready() const override;

 private:
  PortLibrary& port_;
  const ControlStore& store_;
};

}  // namespace glimmora
