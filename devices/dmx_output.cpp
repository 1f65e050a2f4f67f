#include "devices/dmx_output.h"

#include <array>

#include "devices/dmx_library.h"

namespace glimmora {

namespace {
constexpr int kDmxLastChannel = 19;
}  // namespace

// The changes the shadow lets through go to the library in their order: a pass's as one change
// (ChannelSetMany), so that they reach olad together and at once, also when only one band level
// changed; a lone plain value (an effect line's channel, LineChannelFrame) as a single value,
// which the library paces apart from the values set together.
void DmxOutput::Send(const OutputFrame& frame) {
  std::array<DmxChange, OutputFrame::kMaxDmxChanges> changes;
  const int count = shadow_.Pass(frame, changes);
  if (count == 0) return;
  if (count == 1 && !changes[0].level) {
    dmx_.ChannelSet(changes[0].channel, changes[0].value);
    return;
  }
  std::array<int, OutputFrame::kMaxDmxChanges> channels;
  std::array<int, OutputFrame::kMaxDmxChanges> values;
  for (int i = 0; i < count; ++i) {
    channels[i] = changes[i].channel;
    values[i] = changes[i].value;
  }
  dmx_.ChannelSetMany(channels.data(), values.data(), count);
}

void DmxOutput::SwitchOff() {
  for (int channel = 1; channel <= kDmxLastChannel; ++channel) dmx_.ChannelSet(channel, 0);
}

bool DmxOutput::NeverWaits() const { return dmx_.NeverWaits(); }

bool DmxOutput::Ready() const { return dmx_.Loaded(); }

}  // namespace glimmora
