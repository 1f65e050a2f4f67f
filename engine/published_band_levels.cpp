/*
 * Publishes band levels to the shared state, holding the levels below the total slot at the bars'
 * top.
 */
#include "engine/published_band_levels.h"

#include <algorithm>

#include "core/indicators.h"

namespace glimmora {

void PublishBandLevel(ProcessState& state, int slot, float level) {
  if (slot < kTotalSlot) level = std::min(level, Indicators::kMaxLevel);
  // The relaxed store makes only the value itself atomic; it orders nothing else around it.
  state.BandLevels[slot].store(level, std::memory_order_relaxed);
}

void PublishBandLevels(ProcessState& state, const std::array<float, kSlots>& bands) {
  for (int i = 0; i < kSlots; ++i) PublishBandLevel(state, i, bands[i]);
}

}  // namespace glimmora
