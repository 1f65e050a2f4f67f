/*
 * Tests for the sound-driven engine: first the band-analysis helpers on their own, then whole
 * passes of an EngineRig, whose fake capture supplies spectrum bins or samples, whose store holds
 * the mode, bars and toggles, and whose outputs record every lamp, USB, LPT and DMX write as a
 * string. Each case builds a fresh rig, so nothing carries over between cases. The order of passes
 * within a test matters: scaling reads the level taken over in the previous pass, and silence
 * handling depends on how many sounding or silent passes came before. Assertions read the engine's
 * own snapshots, the shared atomics in rig.state and the recorded calls.
 */
#include "engine/engine_loop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/control_ids.h"
#include "engine/zero_thresholds.h"
#include "settings/thresholds.h"
#include "sound/band_analysis.h"
#include "tests/doubles/engine_rig.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

// Keeps each recorded call whose first three characters occur anywhere in `prefixes`; for example,
// "led usb lpt" keeps "led n 0", "usb 63 127 191" and "lpt 890 4". Each prefix is therefore
// expected to be three characters long.
std::vector<std::string> CallsStartingWith(const std::vector<std::string>& calls, const std::string& prefixes) {
  std::vector<std::string> out;
  for (const std::string& call : calls) {
    if (prefixes.find(call.substr(0, 3)) != std::string::npos) out.push_back(call);
  }
  return out;
}

// With every bin at 1.0, each band level equals its bin count. The widths add up to 2048, and the
// total slot drops band 0's 4 bins, which gives 2044.
TEST(BandAnalysis, EveryBinBelongsToOneBandAndTheTotalLeavesOutBandZero) {
  std::array<float, kSpectrumBins> spectrum;
  spectrum.fill(1.0f);
  std::array<float, kSlots> levels{};
  KeyLevels keys;
  SumBands(spectrum, levels, keys);
  const float widths[kBandCount] = {4, 4, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, 128, 128, 256, 256, 512, 512};
  for (int b = 0; b < kBandCount; ++b) EXPECT_EQ(levels[b], widths[b]) << "band " << b;
  EXPECT_EQ(levels[kTotalSlot], 2044.0f);
}

// Band b gets the value b in its first bin, so the total is 1 + ... + 17 = 153. Mid takes bands
// 1..12 (78) minus low (3.5), then divides by 5, giving 14.9. High takes the total minus both of
// those, again divided by 5.
TEST(BandAnalysis, LowMidAndHighSubtractTheLevelsAlreadyDivided) {
  std::array<float, kSpectrumBins> spectrum{};
  for (int b = 0; b < kBandCount; ++b) spectrum[kBandFirstBin[b]] = static_cast<float>(b);
  std::array<float, kSlots> levels{};
  KeyLevels keys;
  SumBands(spectrum, levels, keys);
  EXPECT_EQ(levels[kTotalSlot], 153.0f);
  EXPECT_FLOAT_EQ(keys.level[0], 3.5f);                   // (1 + ... + 7) / 8
  EXPECT_FLOAT_EQ(keys.level[1], (78.0f - 3.5f) / 5.0f);  // 7/8 of bands 1..7 and bands 8..12, / 5
  EXPECT_FLOAT_EQ(keys.level[2], (153.0f - 3.5f - 14.9f) / 5.0f);
}

// Each pair of cases straddles one step of GainOf's table: the gain falls from 8 for small totals
// down to 0 at 12 and above.
TEST(BandAnalysis, GainAtTheBoundariesOfItsTable) {
  const struct {
    float total;
    int gain;
  } cases[] = {{0.1f, 8},    {0.1061f, 8}, {0.1063f, 7}, {0.1411f, 7}, {0.1413f, 6}, {0.1966f, 6},
               {0.1968f, 5}, {0.2926f, 5}, {0.2928f, 4}, {0.4799f, 4}, {0.4801f, 3}, {0.923f, 3},
               {0.9232f, 2}, {2.3999f, 2}, {2.4f, 1},    {11.999f, 1}, {12.0f, 0},   {1000.0f, 0}};
  for (const auto& c : cases) EXPECT_EQ(GainOf(c.total), c.gain) << "total " << c.total;
}

// Halves round to the even neighbour, including negative ones, and values beyond the int range
// clamp to its limits instead of overflowing.
TEST(BandAnalysis, NearestIntegerTiesGoToEvenAndLargeValuesSaturate) {
  const struct {
    double value;
    int nearest;
  } cases[] = {{0.5, 0},
               {1.5, 2},
               {2.5, 2},
               {-0.5, 0},
               {-1.5, -2},
               {2.4999, 2},
               {1e30, std::numeric_limits<int>::max()},
               {-1e30, std::numeric_limits<int>::min()}};
  for (const auto& c : cases) EXPECT_EQ(NearestInt(c.value), c.nearest) << c.value;
}

// Only the low 16 bits count, read as a signed sample: 0x0001FFFF gives -1 and 0x0BB80BB8 gives
// 3000. A low half of 0x8000 (-32768) reports 32767.
TEST(BandAnalysis, InputLevelHoldsAClippedInputAsTheLoudest) {
  const struct {
    std::uint32_t word;
    std::int16_t level;
  } cases[] = {{0, 0},           {0x0BB80BB8u, 3000}, {0x7FFF7FFFu, 32767}, {0x80008000u, 32767}, {0x00008000u, 32767},
               {0x0001FFFFu, -1}};
  for (const auto& c : cases) EXPECT_EQ(InputLevelOf(c.word), c.level) << std::hex << c.word;
}

TEST(BandAnalysis, KeyPeaksFollowASteadyLevel) {
  // A steady 5.3 keeps the peak at 5 with the LED on; a steady 5.6 alternates 6/5 and on/off.
  KeyLevels keys;
  // Key 2 starts with a peak of 9 above its level of 5.6, so that the fall of its peak can be
  // traced: 8, 7, 6, 5.
  keys.level = {5.3f, 5.6f, 5.6f};
  keys.peak[2] = 9;
  const int lowPeak[] = {5, 5, 5, 5};
  const int midPeak[] = {6, 5, 6, 5};
  const int midLed[] = {1, 0, 1, 0};
  for (int pass = 0; pass < 4; ++pass) {
    UpdateKeyFlags(keys);
    EXPECT_EQ(keys.peak[2], 8 - pass) << "a peak above its level falls by 1 per pass";
    EXPECT_EQ(keys.peak[0], lowPeak[pass]);
    EXPECT_EQ(keys.ledOn[0], 1);
    EXPECT_EQ(keys.peak[1], midPeak[pass]);
    EXPECT_EQ(keys.ledOn[1], midLed[pass]);
  }
}

// Band 0 is left out of the total, so 500 there alone counts as silence, and a total of exactly
// 0.1 still sounds. Sounding passes sleep 50 ms, except in mode 0, which sleeps 5 ms, as silent
// passes do. Each pass reads the level and the spectrum exactly once.
TEST(EnginePass, SilenceDecisionGainAndSleep) {
  const struct {
    const char* what;
    int mode;
    int band;
    float value;
    bool sounding;
    int gain;
    int sleepMs;
  } cases[] = {
      {"a total of exactly 0.1", 1, 1, 0.1f, true, 8, 50},
      {"just below 0.1", 1, 1, std::nextafter(0.1f, 0.0f), false, 0, 5},
      {"sound in bins 0..3 only", 1, 0, 500.0f, false, 0, 5},
      {"a total of 12", 4, 1, 12.0f, true, 0, 50},
      {"mode 0 sounding", 0, 5, 1.0f, true, 2, 5},
      {"a mode outside 0..5", 9, 17, 1.0f, true, 2, 50},
  };
  for (const auto& c : cases) {
    EngineRig rig;
    rig.store.SelectNumber(ModeCombo, static_cast<std::int8_t>(c.mode));
    float bands[kBandCount] = {};
    bands[c.band] = c.value;
    rig.SetBandBins(bands);
    EXPECT_EQ(rig.engine.Pass(), c.sleepMs) << c.what;
    EXPECT_EQ(rig.engine.LastPassSounding(), c.sounding) << c.what;
    if (c.sounding) {
      EXPECT_EQ(rig.engine.Gain(), c.gain) << c.what;
    }
    EXPECT_EQ(rig.capture.levelCalls, 1);
    EXPECT_EQ(rig.capture.spectrumCalls, 1);
  }
}

// Sound after silence that the mode answers with no light is looked at again after the quiet
// sleep, for at most kDarkOnsetPasses passes, so the lights follow it as soon as the mode lights
// a channel; sound that lights a channel at once gets the sounding sleep at once.
TEST(EnginePass, SoundAfterSilenceIsLookedAtAgainSoonWhileItLightsNothing) {
  EngineRig rig;
  rig.store.SelectNumber(ModeCombo, 1);
  rig.state.ThresholdsLoaded = 1;
  rig.store.SetState(LevelBar, 10);
  // Threshold 39 on every channel keeps mode 1 from lighting anything at this level.
  for (int c = 1; c <= kChannelCount; ++c) rig.store.SetState(ThresholdBarId(c), 39);
  EXPECT_EQ(rig.engine.Pass(), Engine::kQuietSleepMs);
  rig.SetTotal(1.0f);  // channel 2 at sqrt(2) x 10, below its threshold
  std::vector<int> sleeps;
  for (int pass = 0; pass < Engine::kDarkOnsetPasses + 2; ++pass) sleeps.push_back(rig.engine.Pass());
  // The first kDarkOnsetPasses - 1 sounding passes still take the quiet sleep; after them, the
  // sounding sleep returns even though nothing is lit.
  std::vector<int> expected(Engine::kDarkOnsetPasses - 1, Engine::kQuietSleepMs);
  expected.insert(expected.end(), 3, Engine::kSoundingSleepMs);
  EXPECT_EQ(sleeps, expected);

  rig.SetTotal(0.0f);
  rig.engine.Pass();
  // With channel 2's threshold at 0, the first sounding pass after a silent one lights it, and it
  // gets the sounding sleep straight away.
  rig.store.SetState(ThresholdBarId(2), 0);
  rig.SetTotal(1.0f);
  EXPECT_EQ(rig.engine.Pass(), Engine::kSoundingSleepMs);
  EXPECT_EQ(rig.state.ChannelOn[2].load(), 1);
}

// Gain: 6 / 0.15 = 40, sqrt(40) is about 6.32, which rounds to 6. Modes 1 and 2 scale by the level
// bar value of the previous pass, which is unset on the first pass, so they show 0 there. Mode 1
// then gives sqrt(0.9) x 10, about 9.49, and mode 2 gives 0.9 x 10 x 2.2 = 19.8; modes 4 and 0
// keep 0.9 unscaled.
TEST(EnginePass, ScalingPerModeUsesTheLevelOfThePreviousPass) {
  // Band 1 alone at 0.15: gain round(sqrt(round(6 / 0.15))) = 6.
  const struct {
    int mode;
    float firstPass;
    float secondPass;
  } cases[] = {
      {1, 0.0f, std::sqrt(0.15f * 6) * 10},
      {2, 0.0f, 0.15f * 6 * 10 * 2.2f},
      {4, 0.9f, 0.9f},
      {0, 0.9f, 0.9f},
  };
  for (const auto& c : cases) {
    EngineRig rig;
    rig.store.SelectNumber(ModeCombo, static_cast<std::int8_t>(c.mode));
    rig.store.SetState(LevelBar, 10);
    rig.store.SetState(ThresholdBarId(2), 39);  // keeps mode 2 from moving its bar into the way
    float bands[kBandCount] = {};
    bands[1] = 0.15f;
    rig.SetBandBins(bands);

    rig.engine.Pass();
    EXPECT_EQ(rig.engine.Gain(), 6);
    EXPECT_NEAR(rig.engine.BandSnapshot()[1], c.firstPass, 1e-4) << "mode " << c.mode;
    EXPECT_FLOAT_EQ(rig.engine.BandSnapshot()[kTotalSlot], std::sqrt(0.15f));
    // The key levels stay at 0 on the first pass too; only the second pass fills them, from the
    // scaled low, mid and high values.
    for (float level : rig.engine.Keys().level) EXPECT_EQ(level, 0.0f) << "mode " << c.mode;
    EXPECT_EQ(rig.state.LevelValue.load(), 10);

    rig.engine.Pass();
    EXPECT_NEAR(rig.engine.BandSnapshot()[1], c.secondPass, 1e-4) << "mode " << c.mode;
    const float low = 0.15f / 8;
    const float mid = (0.15f - low) / 5;
    const float high = (0.15f - low - mid) / 5;
    const float expected[3] = {std::sqrt(low * 6) * 10, std::sqrt(mid * 6) * 10, std::sqrt(high * 6) * 10};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rig.engine.Keys().level[i], expected[i], 1e-4);
  }
}

TEST(EnginePass, PublishedBandLevelsStopAtTheBarTopWhileTheFrameKeepsThem) {
  EngineRig rig;
  rig.store.SelectNumber(ModeCombo, 2);
  rig.store.SetState(LevelBar, 20);
  float bands[kBandCount] = {};
  bands[1] = 0.15f;  // gain 6
  rig.SetBandBins(bands);
  rig.engine.Pass();
  rig.engine.Pass();
  // 0.15 x 6 x 20 x 2.2 = 39.6, which lies beyond the bars' top, so only the published copy is
  // clamped.
  const float unclamped = 0.15f * 6 * 20 * 2.2f;
  EXPECT_NEAR(rig.engine.BandSnapshot()[1], unclamped, 1e-4) << "the modes and DMX decide from this";
  EXPECT_EQ(rig.state.BandLevels[1].load(), Indicators::kMaxLevel) << "what the bars and the other thread see";
  EXPECT_EQ(rig.state.BandLevels[0].load(), 0.0f);
  EXPECT_FLOAT_EQ(rig.state.BandLevels[kTotalSlot].load(), std::sqrt(0.15f)) << "the total is not clamped";
}

TEST(EnginePass, AClippedInputIsTheLoudestInTheLevelModes) {
  // The closing -32768 sample puts 0x8000 in the capture word's low half, which reads as the
  // loudest level, 32767.
  std::vector<std::int16_t> samples = ToneSamples(1000.0, 3000.0);
  samples.back() = -32768;
  const struct {
    int mode;
    int firstLit;
    int lastLit;
  } cases[] = {{4, 1, 18}, {5, 16, 18}};
  for (const auto& c : cases) {
    EngineRig rig;
    rig.store.SelectNumber(ModeCombo, static_cast<std::int8_t>(c.mode));
    rig.capture.SetSamples(samples);
    ASSERT_EQ(rig.capture.level & 0xFFFFu, 0x8000u);
    rig.engine.Pass();
    EXPECT_EQ(rig.engine.InputLevel(), 32767);
    for (int ch = 1; ch <= kChannelCount; ++ch) {
      EXPECT_EQ(rig.state.ChannelOn[ch].load(), ch >= c.firstLit && ch <= c.lastLit ? 1 : 0)
          << "mode " << c.mode << " channel " << ch;
    }
  }
}

// The test relies on kSoundHold being 20: the counter counts down once per silent pass. While it
// is above 0, every pass switches off channels lit by others; at 0 they are left alone.
TEST(EnginePass, NineteenSilentPassesKeepTheChannelsOffThenTheEffectMayPlay) {
  EngineRig rig;
  rig.store.SelectNumber(ModeCombo, 1);
  rig.state.ThresholdsLoaded = 1;
  ZeroThresholds(rig.store);
  rig.store.SetState(LevelBar, 10);
  rig.SetTotal(1.0f);
  rig.engine.Pass();
  rig.engine.Pass();
  ASSERT_EQ(rig.state.ChannelOn[2].load(), 1);
  ASSERT_EQ(rig.engine.SoundHoldCounter(), Engine::kSoundHold);

  rig.SetTotal(0.0f);
  for (int pass = 1; pass <= 20; ++pass) {
    rig.state.ChannelOn[5] = 1;  // lit by someone else since the last pass
    rig.engine.Pass();
    EXPECT_EQ(rig.engine.SoundHoldCounter(), 20 - pass);
    EXPECT_EQ(rig.state.ChannelOn[5].load(), pass < 20 ? 0 : 1) << "silent pass " << pass;
  }
  EXPECT_EQ(rig.state.ChannelOn[2].load(), 0);
}

// Mode 0 never starts the hold, even after a sounding pass.
TEST(EnginePass, ModeZeroNeverHoldsTheChannels) {
  EngineRig rig;
  rig.SetTotal(1.0f);
  rig.engine.Pass();
  EXPECT_EQ(rig.engine.SoundHoldCounter(), 0);
}

// Two sounding passes let mode 2 raise channel 2's threshold. The first silent pass then zeroes
// every threshold and band level and redraws the band picture. A later silent pass no longer
// zeroes, so a threshold set after it survives.
TEST(EnginePass, FirstSilentPassAfterSoundClearsBarsAndZeroesThresholdsOnce) {
  EngineRig rig;
  rig.store.SelectNumber(ModeCombo, 2);
  rig.state.ThresholdsLoaded = 1;
  rig.store.SetState(LevelBar, 10);
  rig.SetTotal(0.2f);
  rig.engine.Pass();
  rig.engine.Pass();
  ASSERT_GT(rig.store.State(ThresholdBarId(2)), 0);
  Picture sounding;
  rig.store.CopyPicture(BandImageId(2), sounding);

  rig.SetTotal(0.0f);
  rig.engine.Pass();
  for (int ch = 1; ch <= kChannelCount; ++ch) EXPECT_EQ(rig.store.State(ThresholdBarId(ch)), 0) << ch;
  for (int b = 0; b < kSlots; ++b) EXPECT_EQ(rig.state.BandLevels[b].load(), 0.0f);
  Picture silent;
  rig.store.CopyPicture(BandImageId(2), silent);
  EXPECT_NE(silent.pixels, sounding.pixels);

  rig.store.SetState(ThresholdBarId(3), 7);
  rig.engine.Pass();
  EXPECT_EQ(rig.store.State(ThresholdBarId(3)), 7);
}

// SaveThresholds writes into the temporary working directory. A silent pass in mode 1 reloads from
// there while ThresholdsLoaded is 0 and sets it to 1, so the next pass leaves a manual change
// alone.
TEST(EnginePass, ManualModeLoadsItsThresholdsInSilenceWhileNotLoaded) {
  TempWorkingDirectory directory;
  EngineRig rig;
  rig.store.SelectNumber(ModeCombo, 1);
  rig.store.SetState(ThresholdBarId(3), 12);
  SaveThresholds(rig.store);
  rig.store.SetState(ThresholdBarId(3), 0);

  rig.engine.Pass();
  EXPECT_EQ(rig.store.State(ThresholdBarId(3)), 12);
  EXPECT_EQ(rig.state.ThresholdsLoaded.load(), 1);
  rig.store.SetState(ThresholdBarId(3), 5);
  rig.engine.Pass();
  EXPECT_EQ(rig.store.State(ThresholdBarId(3)), 5);
}

// Outputs go out in the order lamps, USB, LPT data, LPT control. Pausing drops USB and LPT but not
// the lock LEDs, and DMX is still written. The LPT toggle decides between 255 with control 4 and 0
// with control 11.
TEST(EnginePass, FrameFanOutInTheirOrderAndWhilePaused) {
  const struct {
    int lptToggle;
    int paused;
    std::vector<std::string> expected;
  } cases[] = {
      {1, 0, {"led n 0", "led c 0", "led s 0", "usb 63 127 191", "lpt 888 255", "lpt 890 4"}},
      {0, 0, {"led n 0", "led c 0", "led s 0", "usb 63 127 191", "lpt 888 0", "lpt 890 11"}},
      {1, 1, {"led n 0", "led c 0", "led s 0"}},
  };
  for (const auto& c : cases) {
    EngineRig rig;
    rig.store.SelectNumber(ModeCombo, 4);
    rig.state.OutputsPaused = c.paused;
    rig.store.SetState(LptToggle, c.lptToggle);
    rig.store.SetState(KeyboardToggle, 1);
    rig.capture.SetSamples(ToneSamples(1000.0, 3000.0));
    rig.engine.Pass();  // the first pass's peak is the level itself: all 18 channels lit
    EXPECT_EQ(CallsStartingWith(rig.outputs.calls, "led usb lpt"), c.expected)
        << "LPT " << c.lptToggle << " paused " << c.paused;
    EXPECT_FALSE(CallsStartingWith(rig.outputs.calls, "dmx").empty());
  }
}

// A silent pass writes the cleared frame and resets all three key peaks to -1.
TEST(EnginePass, SilentPassSwitchesTheLockLedsOff) {
  EngineRig rig;
  rig.store.SetState(KeyboardToggle, 1);
  rig.engine.Pass();
  EXPECT_EQ(rig.outputs.calls,
            (std::vector<std::string>{"led n 0", "led c 0", "led s 0", "usb 0 64 128", "lpt 888 0", "lpt 890 11"}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.engine.Keys().peak[i], -1);
}

// Band 0 is left out of the total, but it still drives DMX channel 1, alongside band 2 on channel
// 3.
TEST(EnginePass, DmxBandValuesGoOutOnlyWhenTheyChange) {
  EngineRig rig;
  rig.store.SelectNumber(ModeCombo, 4);
  float bands[kBandCount] = {};
  bands[0] = 0.3f;  // not part of the total
  bands[2] = 0.5f;  // total 0.5: gain 3
  rig.SetBandBins(bands);
  // Mode 4 sends 0 or 255 for each of the 18 channels in every sounding pass; its meter alone
  // drives DMX 1..9, so no band value follows.
  rig.engine.Pass();
  EXPECT_EQ(CallsStartingWith(rig.outputs.calls, "dmx").size(), 18u);
  rig.outputs.calls.clear();
  rig.engine.Pass();
  EXPECT_EQ(CallsStartingWith(rig.outputs.calls, "dmx").size(), 18u);

  // Mode 2 (LevelBar 10 taken over by the first pass): levels 19.8 and 33, 20 per unit at most
  // 255; the same levels again send nothing.
  rig.store.SelectNumber(ModeCombo, 2);
  rig.store.SetState(LevelBar, 10);
  rig.engine.Pass();
  rig.outputs.calls.clear();
  rig.engine.Pass();
  EXPECT_EQ(CallsStartingWith(rig.outputs.calls, "dmx"), (std::vector<std::string>{"dmx 1 255", "dmx 3 255"}));
  rig.outputs.calls.clear();
  rig.engine.Pass();
  EXPECT_TRUE(CallsStartingWith(rig.outputs.calls, "dmx").empty());

  rig.outputs.calls.clear();
  // Mode 0 sends no DMX band values, even when a band changes.
  rig.store.SelectNumber(ModeCombo, 0);
  bands[2] = 0.8f;
  rig.SetBandBins(bands);
  rig.engine.Pass();
  EXPECT_TRUE(CallsStartingWith(rig.outputs.calls, "dmx").empty());
}

// Once the input falls silent, only the DMX channels that were nonzero are sent 0, and only once;
// thirty further silent passes send nothing.
TEST(EnginePass, DmxBandChannelsFallToZeroOnceWhenTheInputFallsSilent) {
  EngineRig rig;
  rig.store.SelectNumber(ModeCombo, 2);
  rig.store.SetState(LevelBar, 10);
  float bands[kBandCount] = {};
  bands[0] = 0.3f;
  bands[2] = 0.5f;
  rig.SetBandBins(bands);
  rig.engine.Pass();
  rig.engine.Pass();  // LevelBar taken over: the band values are not 0
  ASSERT_EQ(CallsStartingWith(rig.outputs.calls, "dmx").size(), 2u);

  rig.SetTotal(0.0f);
  rig.outputs.calls.clear();
  rig.engine.Pass();
  EXPECT_EQ(CallsStartingWith(rig.outputs.calls, "dmx"), (std::vector<std::string>{"dmx 1 0", "dmx 3 0"}));
  rig.outputs.calls.clear();
  for (int pass = 0; pass < 30; ++pass) rig.engine.Pass();
  EXPECT_TRUE(CallsStartingWith(rig.outputs.calls, "dmx").empty());
}

}  // namespace
}  // namespace glimmora
