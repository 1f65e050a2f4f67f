// The parallel port as an output device: register 888 (data), then 890 (control), while the
// port library reaches a port; off: 888 <- 0, 890 <- 11, then the port library is unloaded.
//
// Thread: as every output device (devices/output_device.h).
#pragma once

#include "devices/output_device.h"

namespace glimmora {

class PortLibrary;

class LptOutput : public OutputDevice {
 public:
  explicit LptOutput(PortLibrary& port) : port_(port) {}
  // A library that reaches no port would drop the writes: its sender thread is not woken.
  bool Takes(const OutputFrame& frame) const override { return frame.lpt.has_value() && Ready(); }
  void Send(const OutputFrame& frame) override;
  void SwitchOff() override;
  bool Ready() const override;

 private:
  PortLibrary& port_;
};

}  // namespace glimmora
