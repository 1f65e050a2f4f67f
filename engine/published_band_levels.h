// The clamp step of the pass: the band levels other threads see (BandLevels, read by the bar
// redraws, the windows and the commands) are held at the bars' top, Indicators::kMaxLevel.
// The engine's own band frame, from which the modes decide and the DMX band values come,
// keeps the levels unclamped. The total, slot 18, is published as it is.
//
// Thread: the engine thread.
#pragma once

#include <array>

#include "core/process_state.h"
#include "sound/band_analysis.h"

namespace glimmora {

void PublishBandLevel(ProcessState& state, int slot, float level);
void PublishBandLevels(ProcessState& state, const std::array<float, kSlots>& bands);

}  // namespace glimmora
