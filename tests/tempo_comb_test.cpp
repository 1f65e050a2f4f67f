// The comb's tempo tracking: how many estimates a new pulse takes to replace the one followed,
// and that the estimate which hands over says so.
#include "sound/tempo_comb.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace glimmora {
namespace {

// An onset envelope of kFrames values: a sharp pulse every `period` frames, plus one of
// `otherLevel` every `otherPeriod` frames.
std::array<float, TempoComb::kFrames> Pulses(double period, double otherPeriod, float otherLevel) {
  std::array<float, TempoComb::kFrames> onsets{};
  for (double at = 3; at < TempoComb::kFrames; at += period) onsets[static_cast<int>(std::lround(at))] += 1.0f;
  for (double at = 7; at < TempoComb::kFrames; at += otherPeriod)
    onsets[static_cast<int>(std::lround(at))] += otherLevel;
  return onsets;
}

TEST(TempoComb, ANewPulseTakesOverAfterWinningEstimatesInARow) {
  struct Case {
    const char* what;
    float oldLevel;  // the followed pulse, still heard under the new one
    int estimates;   // until the new pulse takes over
  };
  // The followed pulse at 40 frames a beat, the new one at 60.
  const Case cases[] = {
      {"a pulse a little stronger than the old one", 0.7f, 10},
      {"a pulse much stronger than the old one", 0.5f, 5},
      {"the new pulse alone", 0.0f, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempoComb comb;
    const auto before = Pulses(40, 40, 0.0f);
    const TempoComb::Estimate first = comb.Run(before.data(), 0);
    ASSERT_NEAR(first.period, 40, 0.5);
    EXPECT_FALSE(first.tookOver);
    const auto after = Pulses(60, 40, c.oldLevel);
    double followed = first.period;
    int estimates = 0;
    TempoComb::Estimate estimate;
    while (estimates < 2 * c.estimates) {
      estimate = comb.Run(after.data(), followed);
      ++estimates;
      if (std::abs(estimate.period - followed) > 2) break;
      EXPECT_FALSE(estimate.tookOver);
      followed = estimate.period;
    }
    EXPECT_NEAR(estimate.period, 60, 0.75);
    EXPECT_TRUE(estimate.tookOver);
    EXPECT_EQ(estimates, c.estimates);
  }
}

}  // namespace
}  // namespace glimmora
