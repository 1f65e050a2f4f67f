// Engine passes in every mode, sounding and silent, allocate nothing.
#include <gtest/gtest.h>

#include <vector>

#include "core/control_ids.h"
#include "tests/allocation_counter/allocation_counter.h"
#include "tests/doubles/engine_rig.h"

namespace glimmora {
namespace {

TEST(EngineAllocation, AThousandPassesInEveryModeAllocateNothing) {
  const std::vector<std::int16_t> tone = ToneSamples(440.0, 8000.0);
  for (int mode = 0; mode <= 5; ++mode) {
    EngineRig rig(3);
    rig.outputs.recording = false;
    rig.store.SelectNumber(ModeCombo, static_cast<std::int8_t>(mode));
    rig.state.ThresholdsLoaded = 1;
    rig.store.SetState(KeyboardToggle, 1);
    rig.store.SetState(LptToggle, 1);
    rig.store.SetState(LevelBar, 30);
    rig.capture.SetSamples(tone);
    const std::array<float, kSpectrumBins> toneBins = rig.capture.bins;
    // A sounding and a silent pass first: the store keeps each picture once it was first drawn.
    rig.engine.Pass();
    rig.capture.bins.fill(0.0f);
    rig.engine.Pass();

    const testing::AllocationCounter allocations;
    for (int pass = 0; pass < 1000; ++pass) {
      // Sound and silence alternate in blocks, so that every path of the pass runs.
      if (pass % 100 == 50) rig.capture.bins.fill(0.0f);
      if (pass % 100 == 0) rig.capture.bins = toneBins;
      rig.engine.Pass();
    }
    EXPECT_EQ(allocations.Count(), 0) << "mode " << mode;
  }
}

TEST(EngineAllocation, PlayingAnEffectAllocatesNothingAlsoInThePassThatTakesANewList) {
  EngineRig rig(3);
  rig.outputs.recording = false;
  rig.store.SetState(EffectSpeedBar, 1);
  // A first round outside the count: the store keeps each lamp picture once it was drawn.
  for (int round = 0; round < 4; ++round) {
    rig.state.EffectLines.Replace({"1", "delay=3", "010101010101010101", "111111111111111111"});
    const testing::AllocationCounter allocations;
    for (int pass = 0; pass < 100; ++pass) rig.engine.Pass();
    if (round > 0) {
      EXPECT_EQ(allocations.Count(), 0) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace glimmora
