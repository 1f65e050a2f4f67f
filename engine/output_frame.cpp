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
  frame.staggered = true;
  return frame;
}

int DmxValueOf(int level) { return std::clamp(static_cast<long long>(level) * 20, 0LL, 255LL); }

OutputFrame MergeFrames(const OutputFrame& older, OutputFrame newer) {
  if (!newer.usb) {
    newer.usb = older.usb;
  } else if (!newer.usb->brightness && older.usb) {
    newer.usb->brightness = older.usb->brightness;
  }
  if (!newer.lpt) newer.lpt = older.lpt;
  if (!newer.lockLeds) newer.lockLeds = older.lockLeds;
  OutputFrame merged = older;
  for (int i = 0; i < newer.dmxCount; ++i) merged.SetDmx(newer.dmx[i].channel, newer.dmx[i].value);
  newer.dmx = merged.dmx;
  newer.dmxCount = merged.dmxCount;
  newer.staggered = older.staggered && newer.staggered;
  return newer;
}

}  // namespace glimmora
