/*
 * Builds the per-pass output frame: DMX changes are kept one per channel in a fixed array, and
 * MergeFrames folds a frame still waiting to be sent into a newer one.
 */
#include "engine/output_frame.h"

#include <algorithm>

#include "sound/band_analysis.h"

namespace glimmora {

namespace {

// A linear search keeps one entry per channel; a replaced value stays in its first slot, so a
// channel's position in the array follows its first change.
void Put(OutputFrame& frame, DmxChange change) {
  for (int i = 0; i < frame.dmxCount; ++i) {
    if (frame.dmx[i].channel == change.channel) {
      frame.dmx[i] = change;
      return;
    }
  }
  if (frame.dmxCount < OutputFrame::kMaxDmxChanges) frame.dmx[frame.dmxCount++] = change;
}

}  // namespace

void OutputFrame::SetDmx(int channel, int value) { Put(*this, {channel, value, std::nullopt}); }

void OutputFrame::SetDmxLevel(int channel, float level) { Put(*this, {channel, DmxValueOf(NearestInt(level)), level}); }

OutputFrame LineChannelFrame(int channel, int value) {
  OutputFrame frame;
  frame.SetDmx(channel, value);
  return frame;
}

// Each level unit is worth 20: level 7 gives 140 and level 13 gives 260, which is clamped to 255.
// The multiplication is done in long long so that large levels cannot overflow.
int DmxValueOf(int level) { return std::clamp(static_cast<long long>(level) * 20, 0LL, 255LL); }

OutputFrame MergeFrames(const OutputFrame& older, OutputFrame newer) {
  if (!newer.lamps) {
    newer.lamps = older.lamps;
  } else if (!newer.lamps->brightness && older.lamps) {
    newer.lamps->brightness = older.lamps->brightness;
  }
  if (!newer.lockLeds) newer.lockLeds = older.lockLeds;
  // The older changes come first and the newer ones overwrite them through Put, so a channel in
  // both frames keeps the older slot with the newer value.
  OutputFrame merged = older;
  for (int i = 0; i < newer.dmxCount; ++i) Put(merged, newer.dmx[i]);
  newer.dmx = merged.dmx;
  newer.dmxCount = merged.dmxCount;
  return newer;
}

}  // namespace glimmora
