#include "devices/dmx_output.h"

#include "devices/dmx_library.h"

namespace glimmora {

namespace {
constexpr int kDmxLastChannel = 19;
}  // namespace

void DmxOutput::Send(const OutputFrame& frame) {
  for (int i = 0; i < frame.dmxCount; ++i) dmx_.ChannelSet(frame.dmx[i].channel, frame.dmx[i].value);
}

void DmxOutput::SwitchOff() {
  for (int channel = 1; channel <= kDmxLastChannel; ++channel) dmx_.ChannelSet(channel, 0);
}

bool DmxOutput::NeverWaits() const { return dmx_.NeverWaits(); }

bool DmxOutput::Ready() const { return dmx_.Loaded(); }

}  // namespace glimmora
