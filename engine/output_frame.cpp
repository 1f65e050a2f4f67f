#include "engine/output_frame.h"

#include <algorithm>

namespace glimmora {

void OutputFrame::SetDmx(int channel, int value) {
  for (int i = 0; i < dmxCount; ++i) {
    if (dmx[i].channel == channel) {
      dmx[i].value = value;
      return;
    }
  }
  if (dmxCount < kMaxDmxChanges) dmx[dmxCount++] = {channel, value};
}

OutputFrame LineChannelFrame(int channel, int value) {
  OutputFrame frame;
  frame.SetDmx(channel, value);
  return frame;
}

int DmxValueOf(int level) { return std::clamp(static_cast<long long>(level) * 20, 0LL, 255LL); }

OutputFrame MergeFrames(const OutputFrame& older, OutputFrame newer) {
  if (!newer.lamps) {
    newer.lamps = older.lamps;
  } else if (!newer.lamps->brightness && older.lamps) {
    newer.lamps->brightness = older.lamps->brightness;
  }
  if (!newer.lockLeds) newer.lockLeds = older.lockLeds;
  OutputFrame merged = older;
  for (int i = 0; i < newer.dmxCount; ++i) merged.SetDmx(newer.dmx[i].channel, newer.dmx[i].value);
  newer.dmx = merged.dmx;
  newer.dmxCount = merged.dmxCount;
  return newer;
}

}  // namespace glimmora
