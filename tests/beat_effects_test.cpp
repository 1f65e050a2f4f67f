// Running lights on the beat through the engine rig with a stand-in beat source: one step
// line per beat while the switch is on, music plays (the quiet between hits included) and the
// tempo is confident, the effect's own speed otherwise, and the random choice every 16 beats.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/control_ids.h"
#include "engine/effects.h"
#include "tests/doubles/engine_rig.h"
#include "tests/doubles/scripted_beat_source.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

std::string Channels(std::initializer_list<int> lit) {
  std::string line(kChannelCount, '0');
  for (int ch : lit) line[ch - 1] = '1';
  return line;
}

// Mode 0 with music playing, the effect "FX" of `file` loaded, the switch on.
struct BeatRig {
  explicit BeatRig(const std::string& file, int speed = 0) {
    WriteFileBytes("effect.sdu", file);
    rig.engine.SetBeatSource(&beats);
    rig.state.EffectBeat = 1;
    rig.store.SetState(EffectSpeedBar, speed);
    rig.SetTotal(1.0f);
    LoadEffect(rig.state, rig.store, "FX");
  }
  // The 18 channels after one pass, channel 1 first; `beat`: a beat fell before it.
  std::string Pass(bool beat = false) {
    if (beat) beats.Beat();
    rig.engine.Pass();
    std::string lit;
    for (int ch = 1; ch <= kChannelCount; ++ch) lit += rig.state.ChannelOn[ch].load() ? '1' : '0';
    return lit;
  }
  int DmxSends() const {
    int sends = 0;
    for (const std::string& call : rig.outputs.calls) sends += call.starts_with("dmx") ? 1 : 0;
    return sends;
  }

  TempWorkingDirectory directory;
  EngineRig rig;
  ScriptedBeatSource beats;
};

const std::string kOne = Channels({1});
const std::string kTwo = Channels({2});
const std::string kThree = Channels({3});
const std::string kNone = Channels({});

TEST(EffectOnTheBeat, EachBeatShowsTheNextStepLineOnce) {
  // Speed 2 and a delay line would hold the lines back; on the beat neither does.
  BeatRig beat("\nFX\n1\n01\ndelay=20\n001\n", 2);
  const struct {
    bool beat;
    std::string lit;
  } passes[] = {
      {false, kNone}, {true, kOne},   {false, kOne},   {false, kOne},
      {true, kTwo},   {true, kThree}, {false, kThree}, {true, kOne},
  };
  int beats = 0;
  for (const auto& p : passes) {
    EXPECT_EQ(beat.Pass(p.beat), p.lit) << "beat " << beats;
    beats += p.beat ? 1 : 0;
    // Each shown line sends its 18 DMX values once, with the 4 ms pauses between them.
    EXPECT_EQ(beat.DmxSends(), 18 * beats);
  }
}

TEST(EffectOnTheBeat, WithoutAConfidentBeatTheEffectKeepsItsOwnSpeed) {
  const struct {
    const char* what;
    int switchOn;
    bool confident;
    bool music;
  } cases[] = {
      {"switch off", 0, true, true},
      {"tempo not confident", 1, false, true},
      {"silence", 1, true, false},
  };
  for (const auto& c : cases) {
    BeatRig beat("\nFX\n1\n01\n001\n");
    beat.rig.state.EffectBeat = c.switchOn;
    beat.beats.tempo.confident = c.confident;
    if (!c.music) beat.rig.SetTotal(0.0f);
    // Speed 0: a new line every pass, beats or none.
    const std::vector<std::string> expected = {kOne, kTwo, kThree, kOne};
    std::vector<std::string> seen;
    for (bool b : {true, false, false, true}) seen.push_back(beat.Pass(b));
    EXPECT_EQ(seen, expected) << c.what;
  }

  // Following the beat, then the confidence drops: the own speed takes over from the line
  // shown last.
  BeatRig beat("\nFX\n1\n01\n001\n");
  EXPECT_EQ(beat.Pass(true), kOne);
  EXPECT_EQ(beat.Pass(), kOne);
  beat.beats.tempo.confident = false;
  EXPECT_EQ(beat.Pass(), kTwo);
  EXPECT_EQ(beat.Pass(), kThree);
  beat.beats.tempo.confident = true;
  EXPECT_EQ(beat.Pass(), kThree);
  EXPECT_EQ(beat.Pass(true), kOne);
}

TEST(EffectOnTheBeat, TheQuietBetweenHitsKeepsFollowingALongSilenceDoesNot) {
  // Drums leave quiet passes between their hits; the effect holds there and the next beat
  // steps it, also when that beat arrives in a quiet pass.
  BeatRig beat("\nFX\n1\n01\n001\n");
  EXPECT_EQ(beat.Pass(true), kOne);
  beat.rig.SetTotal(0.0f);
  for (int pass = 0; pass < 50; ++pass) ASSERT_EQ(beat.Pass(), kOne) << "quiet pass " << pass;
  EXPECT_EQ(beat.Pass(true), kTwo);
  // Silence that lasts past the hold hands the effect back to its own speed.
  for (int pass = 0; pass < Engine::kBeatMusicHold; ++pass) beat.Pass();
  const std::string before = beat.Pass();
  EXPECT_NE(beat.Pass(), before);
}

TEST(EffectOnTheBeat, SwitchedOffTheOutputsAreTheSameAsWithoutBeats) {
  const auto run = [](bool withBeats) {
    BeatRig beat("\nFX\n1\n01\ndelay=2\n001\n", 1);
    beat.rig.state.EffectBeat = 0;
    for (int pass = 0; pass < 30; ++pass) {
      if (pass == 12) beat.rig.SetTotal(0.0f);
      beat.Pass(withBeats && pass % 3 == 0);
    }
    return beat.rig.outputs.calls;
  };
  EXPECT_EQ(run(true), run(false));
}

TEST(EffectOnTheBeat, RandomChoiceEverySixteenBeats) {
  BeatRig beat("\nFirst\n1\n\nMiddle\n01\n\nRandom\nFX\n001\n");
  ListEffects(beat.rig.state, beat.rig.store);
  beat.rig.store.SelectNumber(EffectCombo, 2);
  beat.Pass(true);
  EXPECT_EQ(*beat.rig.state.EffectLines.Current().lines, std::vector<std::string>{"01"});
  EXPECT_EQ(beat.rig.engine.EffectChangeCounter(), 16);
  beat.rig.state.EffectLines.Replace({"1"});
  // Passes without beats do not count, however many.
  for (int pass = 0; pass < 200; ++pass) beat.Pass();
  for (int b = 0; b < 15; ++b) beat.Pass(true);
  EXPECT_EQ(*beat.rig.state.EffectLines.Current().lines, std::vector<std::string>{"1"});
  EXPECT_EQ(beat.Pass(true), kTwo);  // the 16th beat loads and shows the new choice
  EXPECT_EQ(beat.rig.engine.EffectChangeCounter(), 16);
}

}  // namespace
}  // namespace glimmora
