// The global hotkeys through whole engine passes, with the keys held by the test and the
// preset and settings files in a working directory of the test's own.
#include "hotkeys/hotkeys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/control_ids.h"
#include "engine/effects.h"
#include "tests/doubles/engine_rig.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

constexpr const char* kShiftAltF6 = "shift alt f6";
constexpr const char* kShiftAltF7 = "shift alt f7";
constexpr const char* kShiftAltF8 = "shift alt f8";

class HotkeysTest : public ::testing::Test {
 protected:
  HotkeysTest() {
    for (int mode = 0; mode <= 5; ++mode) rig.store.AddItem(ModeCombo, std::to_string(mode));
  }

  // One engine pass with exactly these keys held.
  void Pass(const std::string& keys) {
    rig.keys.Hold(keys);
    rig.engine.Pass();
  }
  // One press: a pass with the keys held, then one with all keys released.
  void Press(const std::string& keys) {
    Pass(keys);
    Pass("");
  }

  void ShowPresets(const std::vector<std::string>& names, int selected, const std::string& current) {
    for (const std::string& name : names) rig.store.AddItem(PresetCombo, name);
    rig.store.SetState(PresetCombo, selected);
    rig.state.PresetName = current;
  }

  static bool Holds(const std::string& file, const std::string& line) {
    return testing::HoldsLine(ReadFileBytes(file).value_or(""), line);
  }

  TempWorkingDirectory dir;
  EngineRig rig;
};

// One preset selects itself again; with none there is nothing to switch to.
TEST(Hotkeys, NextPresetWithoutAnotherPresetSavesAndLoadsNothing) {
  const struct {
    std::vector<std::string> presets;
    const char* current;
  } cases[] = {{{"Calm"}, "Calm"}, {{}, "Calm"}, {{}, ""}};
  for (const auto& c : cases) {
    TempWorkingDirectory dir;
    EngineRig rig;
    for (const std::string& name : c.presets) rig.store.AddItem(PresetCombo, name);
    rig.store.SetState(PresetCombo, 0);
    rig.state.PresetName = c.current;
    rig.store.SelectNumber(ModeCombo, 3);
    rig.keys.Hold(kShiftAltF6);
    rig.engine.Pass();
    EXPECT_EQ(rig.state.PresetName, c.current);
    EXPECT_EQ(rig.store.State(ModeCombo), 3);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << c.presets.size() << " presets: nothing saved";
  }
}

TEST_F(HotkeysTest, NextPresetSavesThePresetLeftAndLoadsTheNextWrappingAtTheEnd) {
  WriteFileBytes("B.patt", "Level = 40\r\nEFFECT CMU = 1\r\n");
  WriteFileBytes("setting.dat", "fr1 = 7\r\nfr18 = 9\r\n");
  ShowPresets({"A", "B"}, 0, "A");
  rig.store.SelectNumber(ModeCombo, 3);
  rig.store.SetState(LevelBar, 25);
  rig.store.SetState(ThresholdBarId(1), 30);

  Press(kShiftAltF6);
  EXPECT_TRUE(Holds("A.patt", "Level = 25")) << "the settings in force went into the preset left";
  EXPECT_TRUE(Holds("A.patt", "EFFECT CMU = 3"));
  EXPECT_EQ(rig.store.State(PresetCombo), 1);
  EXPECT_EQ(rig.state.PresetName, "B");
  EXPECT_EQ(rig.store.State(ModeCombo), 1);
  EXPECT_EQ(rig.store.State(ModeCombo), 1);
  EXPECT_EQ(rig.store.State(LevelBar), 40);
  EXPECT_EQ(rig.store.State(ThresholdBarId(1)), 7) << "mode 1 loads its thresholds";
  EXPECT_EQ(rig.store.State(ThresholdBarId(18)), 9);

  Press(kShiftAltF6);
  EXPECT_EQ(rig.store.State(PresetCombo), 0) << "the last item wraps to the first";
  EXPECT_EQ(rig.state.PresetName, "A");
  EXPECT_TRUE(Holds("B.patt", "EFFECT CMU = 1"));
  EXPECT_EQ(rig.store.State(ModeCombo), 3);
  EXPECT_EQ(rig.store.State(LevelBar), 25);
  EXPECT_EQ(rig.store.State(ThresholdBarId(1)), 0) << "other modes zero the thresholds";
}

TEST_F(HotkeysTest, NextModeWrapsFromFiveAndModeOneLoadsThenSavesTheThresholds) {
  WriteFileBytes("setting.dat", "fr1 = 7\r\n");
  rig.store.SelectNumber(ModeCombo, 5);
  rig.store.SetState(ModeCombo, 5);
  rig.store.SetState(ThresholdBarId(2), 12);

  Press(kShiftAltF7);
  EXPECT_EQ(rig.store.State(ModeCombo), 0);
  EXPECT_EQ(rig.store.State(ModeCombo), 0);
  EXPECT_EQ(rig.store.State(ThresholdBarId(2)), 0);

  Pass(kShiftAltF7);
  EXPECT_EQ(rig.store.State(ModeCombo), 1);
  EXPECT_EQ(rig.store.State(ModeCombo), 1);
  EXPECT_EQ(rig.store.State(ThresholdBarId(1)), 7) << "loaded";
  EXPECT_TRUE(Holds("setting.dat", "fr1 = 7")) << "written back after the load";
  EXPECT_TRUE(Holds("setting.dat", "fr18 = 0"));
  EXPECT_EQ(rig.state.ThresholdsLoaded, 0);
}

TEST(Hotkeys, NextEffectWrapsAtTheLastItemOfTheList) {
  TempWorkingDirectory dir;
  const struct {
    int items;
    int index;
    int next;
  } cases[] = {{3, 0, 1}, {3, 1, 2}, {3, 2, 0}, {3, 11, 0}, {3, -1, 0}, {12, 10, 11}, {12, 11, 0}, {0, 4, 4}};
  for (const auto& c : cases) {
    EngineRig rig;
    for (int i = 0; i < c.items; ++i) rig.store.AddItem(EffectCombo, "effect " + std::to_string(i));
    rig.store.SelectNumber(EffectCombo, c.index);
    rig.keys.Hold(kShiftAltF8);
    rig.engine.Pass();
    EXPECT_EQ(rig.store.State(EffectCombo), c.next) << c.items << " items, from " << c.index;
  }
}

// The effect changes at once: the new item's lines are loaded in the pass of the press; the
// last item (random effects) loads "None".
TEST_F(HotkeysTest, NextEffectLoadsTheEffectOfTheNewItem) {
  WriteFileBytes("effect.sdu", "Run\n1\nWave\n01\nNone\n001\n");
  ReadEffectLibrary(rig.state);
  for (const char* effect : {"Run", "Wave", "Random"}) rig.store.AddItem(EffectCombo, effect);
  rig.store.SelectNumber(EffectCombo, 0);
  const struct {
    int index;
    const char* line;
  } presses[] = {{1, "01"}, {2, "001"}, {0, "1"}};
  for (const auto& p : presses) {
    Pass(kShiftAltF8);
    EXPECT_EQ(rig.store.State(EffectCombo), p.index);
    EXPECT_EQ(*rig.state.EffectLines.Current().lines, std::vector<std::string>{p.line}) << "item " << p.index;
    Pass("");
  }
}

// The next preset shows and plays its effect, here from the effect file it names: the list is
// that file's, its item selected, its lines loaded; the next effect steps on from there.
TEST_F(HotkeysTest, TheNextPresetSelectsAndLoadsItsEffectFromItsOwnEffectFile) {
  WriteFileBytes("other.sdu", "\nUno\n100000000000000000\n\nDos\n010000000000000000\n\nAzar\n");
  WriteFileBytes("B.patt", "EFFECT CMU = 0\r\nEFFECT SDU = 1\r\nEFFECT FILE = other.sdu\r\n");
  ShowPresets({"A", "B"}, 0, "A");
  for (const char* effect : {"Run", "Wave", "Random"}) rig.store.AddItem(EffectCombo, effect);
  rig.store.SelectNumber(EffectCombo, 0);

  Pass(kShiftAltF6);
  EXPECT_EQ(rig.state.PresetName, "B");
  EXPECT_EQ(rig.store.Items(EffectCombo), (std::vector<std::string>{"Uno", "Dos", "Azar"}));
  EXPECT_EQ(rig.store.State(EffectCombo), 1);
  EXPECT_EQ(*rig.state.EffectLines.Current().lines, std::vector<std::string>{"010000000000000000"});
  Pass("");
  Pass(kShiftAltF8);
  EXPECT_EQ(rig.store.State(EffectCombo), 2) << "the next effect follows the one shown";
}

// The preset B loads mode 4 and effect 0; only the order F6, F7, F8 ends at mode 5, effect 1.
TEST_F(HotkeysTest, AllThreePressedTogetherActInTheOrderF6F7F8) {
  WriteFileBytes("B.patt", "EFFECT CMU = 4\r\nEFFECT SDU = 0\r\n");
  ShowPresets({"A", "B"}, 0, "A");
  for (const char* effect : {"Run", "Wave", "Random"}) rig.store.AddItem(EffectCombo, effect);
  rig.store.SelectNumber(ModeCombo, 2);
  rig.store.SelectNumber(EffectCombo, 1);

  Pass("shift alt f6 f7 f8");
  EXPECT_EQ(rig.state.PresetName, "B");
  EXPECT_EQ(rig.store.State(ModeCombo), 5);
  EXPECT_EQ(rig.store.State(EffectCombo), 1);
}

TEST_F(HotkeysTest, AHeldCombinationActsOnceAndAgainAfterRelease) {
  const struct {
    const char* keys;
    int mode;
  } passes[] = {
      {kShiftAltF7, 1}, {kShiftAltF7, 1}, {kShiftAltF7, 1}, {"shift alt", 1}, {kShiftAltF7, 2},       {"", 2},
      {"f7", 2},        {"alt f7", 2},    {kShiftAltF7, 3}, {"shift f7", 3},  {"shift alt f6 f8", 3}, {kShiftAltF7, 4},
      {kShiftAltF6, 4}, {kShiftAltF7, 5},
  };
  int pass = 0;
  for (const auto& p : passes) {
    Pass(p.keys);
    EXPECT_EQ(rig.store.State(ModeCombo), p.mode) << "pass " << pass << " with " << p.keys;
    ++pass;
  }
}

// Chords that key-macro tools send (all keys down and up within a few milliseconds) come
// and go between two reads of the keys, while an effect line plays; each steps once, also
// several between two passes and also in successive passes.
TEST(Hotkeys, EachQuickChordStepsOnce) {
  const struct {
    const char* name;
    const char* held;
    const char* tapped;
    int chordsPerPass;
  } cases[] = {
      {"one before each pass", "", kShiftAltF8, 1},
      {"all before one pass", "", kShiftAltF8, 20},
      {"two before each pass", "", kShiftAltF8, 2},
      {"F8 alone while Shift and Alt are held", "shift alt", "f8", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempWorkingDirectory dir;
    std::string effects;
    EngineRig rig;
    for (int i = 0; i < 22; ++i) {
      const std::string name = "e" + std::to_string(i);
      effects += name + "\n" + std::string(i % 18, '0') + "1\n";
      rig.store.AddItem(EffectCombo, name);
    }
    WriteFileBytes("effect.sdu", effects);
    ReadEffectLibrary(rig.state);
    rig.store.SelectNumber(EffectCombo, 0);
    rig.keys.Hold(c.held);
    for (int chords = 0; chords < 20;) {
      for (int n = 0; n < c.chordsPerPass; ++n, ++chords) rig.keys.Tap(c.tapped);
      rig.engine.Pass();
    }
    rig.engine.Pass();
    EXPECT_EQ(rig.store.State(EffectCombo), 20) << "20 chords, 20 steps";
    EXPECT_EQ(rig.state.ChannelOn[3].load(), 1) << "the effect of item 20 (its line 001) plays";
  }
}

}  // namespace
}  // namespace glimmora
