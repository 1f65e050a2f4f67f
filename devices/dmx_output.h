// DMX as an output device: the DMX changes of a frame in their order, less the band values
// that have not changed (its shadow, devices/dmx_shadow.h), several as one change of the
// library (ChannelSetMany), a single one (an effect line's channel) through ChannelSet; off:
// channels 1..19 <- 0.
//
// Thread: as every output device (devices/output_device.h). The shipped DMX library's calls
// never wait (NeverWaits), so Send runs on the engine thread; a library that may wait is sent
// to from a sender thread of its own.
#pragma once

#include "devices/dmx_shadow.h"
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
  DmxShadow shadow_;  // used by the thread that sends
};

}  // namespace glimmora
