/*
 * Builds the rig's engine from its member doubles and lets tests fill the fake capture's spectrum
 * one band at a time.
 */
#include "tests/doubles/engine_rig.h"

#include <string>

#include "core/control_ids.h"
#include "sound/band_analysis.h"
#include "tests/support/pin_lists.h"

namespace glimmora {

EngineRig::EngineRig(std::uint32_t randomSeed)
    : engine(state, store, capture, clock, outputs, channels, indicators, hotkeys, selectionOps, randomSeed) {
  testing::MapEachPinToItsChannel(store);
}

void EngineRig::SetBandBins(const float (&bandValues)[18]) {
  // Clearing first keeps each band's other bins at 0 even after an earlier call.
  capture.bins.fill(0.0f);
  for (int b = 0; b < kBandCount; ++b) capture.bins[kBandFirstBin[b]] = bandValues[b];
}

void EngineRig::SetTotal(float total) {
  capture.bins.fill(0.0f);
  capture.bins[kBandFirstBin[1]] = total;
}

}  // namespace glimmora
