// DMX as an output device: the DMX changes of a frame in their order, a pass's frame as one
// change of the library (ChannelSetMany) and an effect line's channel through ChannelSet, from
// the engine's thread when the DMX library says its calls never wait; off: channels 1..19 <- 0.
//
// Thread: as every output device (devices/output_device.h).
#pragma once

#include "devices/output_device.h"

namespace glimmora {

class DmxLibrary;

class DmxOutput : public OutputDevice {
 public:
  explicit DmxOutput(DmxLibrary& dmx) : dmx_(dmx) {}
  bool Takes(const OutputFrame& frame) const override { return frame.dmxCount > 0 && Ready(); }
  void Send(const OutputFrame& frame) override;
  bool NeverWaits() const override;
  void SwitchOff() override;
  bool Ready() const override;

 private:
  DmxLibrary& dmx_;
};

}  // namespace glimmora
