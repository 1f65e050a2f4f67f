/*
 * Filters a frame's DMX changes against the last band level of each channel and copies the changes
 * that pass into out, in order.
 */
#include "devices/dmx_shadow.h"

#include <limits>

namespace glimmora {

int DmxShadow::Pass(const OutputFrame& frame, std::array<DmxChange, OutputFrame::kMaxDmxChanges>& out) {
  int count = 0;
  for (int i = 0; i < frame.dmxCount; ++i) {
    const DmxChange& change = frame.dmx[i];
    // A channel outside the shadow always passes. Inside it, the NaN stored after a plain value
    // makes the next level count as changed.
    if (change.channel >= 0 && change.channel < kChannels) {
      float& last = lastLevel_[change.channel];
      if (change.level && *change.level == last) continue;
      last = change.level ? *change.level : std::numeric_limits<float>::quiet_NaN();
    }
    out[count++] = change;
  }
  return count;
}

}  // namespace glimmora
