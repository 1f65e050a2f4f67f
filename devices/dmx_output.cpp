#include "devices/dmx_output.h"

#include <array>

#include "devices/dmx_library.h"

namespace glimmora {

namespace {
constexpr int kDmxLastChannel = 19;
}  // namespace

// A pass's changes go to the library as one change, so that they reach olad together and at
// once; an effect line's channels, one at a time, as single values.
void DmxOutput::Send(const OutputFrame& frame) {
  if (frame.staggered) {
    for (int i = 0; i < frame.dmxCount; ++i) dmx_.ChannelSet(frame.dmx[i].channel, frame.dmx[i].value);
    return;
  }
  std::array<int, OutputFrame::kMaxDmxChanges> channels;
  std::array<int, OutputFrame::kMaxDmxChanges> values;
  for (int i = 0; i < frame.dmxCount; ++i) {
    channels[i] = frame.dmx[i].channel;
    values[i] = frame.dmx[i].value;
  }
  dmx_.ChannelSetMany(channels.data(), values.data(), frame.dmxCount);
}

void DmxOutput::SwitchOff() {
  for (int channel = 1; channel <= kDmxLastChannel; ++channel) dmx_.ChannelSet(channel, 0);
}

bool DmxOutput::NeverWaits() const { return dmx_.NeverWaits(); }

bool DmxOutput::Ready() const { return dmx_.Loaded(); }

}  // namespace glimmora
