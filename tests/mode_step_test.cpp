/*
 * Drives ModeStep through its five modes and checks which channels it lights and what it hands on.
 * SetLevel puts a band level in both the pass snapshot and the published BandLevels. Run steps one
 * mode with the current ARU value and forwards any non-empty frame to the recording outputs.
 * LitChannels then reads ChannelOn back as a list like "2 3". The level peak persists in the step
 * between passes.
 */
#include "engine/mode_step.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/control_ids.h"
#include "engine/published_band_levels.h"
#include "tests/doubles/recording_outputs.h"

namespace glimmora {
namespace {

// Each test gets a fresh fixture, so the thresholds, level peak and ARU counter start from their
// defaults.
class ModeStepTest : public ::testing::Test {
 protected:
  // The pass's band frame, published to BandLevels as the engine does before the step.
  void SetLevel(int channel, float level) {
    // Channels are 1-based here, while snapshot and band slots are 0-based, so channel 1 is slot
    // 0.
    snapshot[channel - 1] = level;
    PublishBandLevel(state, channel - 1, level);
  }

  // One mode step with the ARU value in AruValue, its frame handed to the recording outputs.
  void Run(int mode, std::int16_t inputLevel) {
    OutputFrame frame;
    step.Run(mode, state.AruValue.load(), inputLevel, snapshot, frame);
    // An empty frame is never sent, so a mode that decides nothing leaves outputs.calls empty,
    // which the last test relies on.
    if (!frame.Empty()) outputs.Send(frame);
  }

  // Only channels 1..kChannelCount are listed; slot 0 is left out and is checked directly where a
  // test needs it.
  std::string LitChannels() const {
    std::string lit;
    for (int ch = 1; ch <= kChannelCount; ++ch) {
      if (state.ChannelOn[ch].load() == 1) lit += (lit.empty() ? "" : " ") + std::to_string(ch);
    }
    return lit;
  }

  ProcessState state;
  ControlStore store;
  Indicators indicators{state, store};
  ChannelState channels{state, store, indicators};
  RecordingOutputs outputs{store};
  ModeStep step{state, store, channels, indicators, 7};
  std::array<float, kSlots> snapshot{};
};

TEST_F(ModeStepTest, ManualLightsOnlyLevelsAboveTheirThreshold) {
  store.SetState(ThresholdBarId(1), 10);
  store.SetState(ThresholdBarId(2), 10);
  store.SetState(ThresholdBarId(3), 10);
  SetLevel(1, 10.0f);  // equal: off
  SetLevel(2, 10.01f);
  SetLevel(3, 39.0f);
  Run(1, 0);
  EXPECT_EQ(LitChannels(), "2 3");
  // The published copy is capped at 30 while the threshold test used the uncapped snapshot value
  // of 39.
  EXPECT_EQ(state.BandLevels[2].load(), 30.0f) << "the published level stops at 30; channel 3 went by 39";
}

TEST_F(ModeStepTest, AutoThresholdsJumpToLevelsAboveAndDropEveryAruthPass) {
  state.AruValue = 3;
  store.SetState(ThresholdBarId(1), 20);
  store.SetState(ThresholdBarId(2), 20);
  const struct {
    int threshold2;
    int aruCounter;
  } passes[] = {{20, 1}, {20, 2}, {11, 0}, {11, 1}};
  for (const auto& pass : passes) {
    SetLevel(1, 45.0f);  // the bar holds 39, and 45 stays above it
    SetLevel(2, 10.4f);
    Run(2, 0);
    EXPECT_EQ(store.State(ThresholdBarId(1)), 39);
    EXPECT_EQ(store.State(ThresholdBarId(2)), pass.threshold2);
    EXPECT_EQ(step.AruCounter(), pass.aruCounter);
    EXPECT_EQ(LitChannels(), "1");
  }
}

TEST_F(ModeStepTest, RandomLevelsReplaceBandsAndLightThoseAboveOneThreshold) {
  for (int pass = 0; pass < 200; ++pass) {
    Run(3, 0);
    float highestOff = -1.0f;
    float lowestOn = 41.0f;
    for (int b = 0; b < kChannelCount; ++b) {
      const float level = snapshot[b];
      ASSERT_EQ(state.BandLevels[b].load(), std::min(level, 30.0f));
      ASSERT_GE(level, 0.0f);
      ASSERT_LE(level, 40.0f);
      // Random levels are whole numbers, so a truncated copy must equal the original.
      ASSERT_EQ(level, static_cast<float>(static_cast<int>(level)));
      if (state.ChannelOn[b + 1].load() == 1) {
        lowestOn = std::min(lowestOn, level);
      } else {
        highestOff = std::max(highestOff, level);
      }
    }
    // One threshold R in 26..39 per pass: lit levels exceed it, the others do not.
    EXPECT_GT(lowestOn, highestOff);
    EXPECT_GE(lowestOn, 27.0f);
    EXPECT_LE(highestOff, 39.0f);
  }
}

TEST_F(ModeStepTest, LevelBarGraph) {
  const struct {
    std::int16_t peak;
    std::int16_t input;
    const char* lit;
  } cases[] = {
      {1900, 1900, "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18"},
      {1900, 950, "1 2 3 4 5 6 7 8 9"},
      {1900, 100, ""},
      {10, 5, "1 2 3 4 5"},
      {1900, -5, ""},
  };
  for (const auto& c : cases) {
    step.SetLevelPeak(c.peak);
    outputs.calls.clear();
    Run(4, c.input);
    EXPECT_EQ(LitChannels(), c.lit) << "peak " << c.peak << " input " << c.input;
    ASSERT_EQ(outputs.calls.size(), 18u);
    // For peak 1900 the first channel lights once the input reaches 1900 / 19 + 1 = 101, so 100
    // lights nothing. The frame still holds 18 writes.
    EXPECT_EQ(outputs.calls[0], c.input >= c.peak / 19 + 1 ? "dmx 1 255" : "dmx 1 0");
  }
}

TEST_F(ModeStepTest, LevelGroupOfThree) {
  const struct {
    std::int16_t peak;
    std::int16_t input;
    const char* lit;
  } cases[] = {
      {1000, 1000, "16 17 18"}, {1000, 900, "13 14 15"}, {1000, 500, "4 5 6"},
      {1000, 101, "1 2 3"},     {1000, 100, "1 2"},      {1, 1, "7 8 9"},
  };
  for (const auto& c : cases) {
    step.SetLevelPeak(c.peak);
    Run(5, c.input);
    EXPECT_EQ(LitChannels(), c.lit) << "peak " << c.peak << " input " << c.input;
  }
}

TEST_F(ModeStepTest, LevelGroupStartingAtChannelZeroUsesTheAllChannelsForm) {
  step.SetLevelPeak(1000);
  // Input 100 against peak 1000 starts the group at channel 0. The frame then gains a nineteenth
  // write, and channel 0 turns on.
  Run(5, 100);
  EXPECT_EQ(state.ChannelOn[0].load(), 1);
  const std::vector<std::string> first = {"dmx 0 255", "dmx 1 255", "dmx 2 255", "dmx 3 0"};
  EXPECT_EQ(std::vector<std::string>(outputs.calls.begin(), outputs.calls.begin() + 4), first);
  EXPECT_EQ(outputs.calls.size(), 19u);
}

TEST_F(ModeStepTest, LevelPeakFallsBy18PerPassDownTo10AndSurvivesOtherModes) {
  for (int mode : {4, 5}) {
    step.SetLevelPeak(100);
    std::vector<int> peaks;
    for (int pass = 0; pass < 6; ++pass) {
      Run(mode, 0);
      peaks.push_back(step.LevelPeak());
    }
    // The sequence 100, 82, 64, 46, 28 goes down by 18 each pass and then holds at the floor of
    // 10.
    EXPECT_EQ(peaks, (std::vector<int>{82, 64, 46, 28, 10, 10})) << "mode " << mode;
    Run(1, 500);
    EXPECT_EQ(step.LevelPeak(), 10);
  }
}

TEST_F(ModeStepTest, ModesOutsideOneToFiveDecideNothing) {
  for (int mode : {0, 6, -1, 127}) {
    state.ChannelOn[4] = 1;
    SetLevel(4, 35.0f);
    Run(mode, 3000);
    EXPECT_EQ(LitChannels(), "4") << "mode " << mode;
    // Because nothing was sent, channel 4 keeps the on state that was set by hand.
    EXPECT_TRUE(outputs.calls.empty());
  }
}

}  // namespace
}  // namespace glimmora
