/*
 * Sets the threshold bar of every channel, 1 through kChannelCount, to 0.
 */
#include "engine/zero_thresholds.h"

#include "core/control_ids.h"
#include "core/control_store.h"

namespace glimmora {

void ZeroThresholds(ControlStore& store) {
  for (int channel = 1; channel <= kChannelCount; ++channel) store.SetState(ThresholdBarId(channel), 0);
}

}  // namespace glimmora
