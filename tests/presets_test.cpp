/*
 * Tests preset save and load between a ControlStore of control states and a ProcessState, with
 * ".patt" files in a temporary working directory. The fixture gives the mode combo the items "0"
 * to "5" and creates a "program/" directory for the listings. SwitchTo replays the event loop: it
 * saves the current preset under the old name, then takes the combo text as the new name and loads
 * it. The tests cover key names and order, values given to missing keys, conversion and clamping,
 * the effect beat key and how the preset and language combos are filled.
 */
#include "settings/presets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

class PresetsTest : public testing::Test {
 protected:
  PresetsTest() {
    // With items only for 0 to 5, a mode of 9 or -2 has no item to show, which one test depends
    // on.
    for (int mode = 0; mode <= 5; ++mode) store.AddItem(ModeCombo, std::to_string(mode));
    std::filesystem::create_directory("program");
    // The trailing slash matters, because file names are appended to this path directly.
    state.ProgramDirectory = dir.Path() + "program/";
  }

  // The combo holds this one name and selects it, as if the user had picked it.
  void ShowPreset(const std::string& name) {
    store.ClearItems(PresetCombo);
    store.AddItem(PresetCombo, name);
    store.SetState(PresetCombo, 0);
  }

  // The switch of presets as the event loop runs it, up to the load.
  void SwitchTo(const std::string& name) {
    ShowPreset(name);
    // The save must come before PresetName changes, because SavePreset writes under
    // state.PresetName; in the other order, the old preset's values would go into the new preset's
    // file.
    if (store.Text(PresetCombo) == state.PresetName) return;
    SavePreset(state, store);
    state.PresetName = store.Text(PresetCombo);
    LoadPreset(state, store);
  }

  // What the engine copies from the bars on its next pass.
  void EnginePass() {
    // Level and ARU are saved from state, not from the bars, so without this pass a switch would
    // save stale values.
    state.LevelValue = store.State(LevelBar);
    state.AruValue = store.State(AruBar);
  }

  TempWorkingDirectory dir;
  ProcessState state;
  ControlStore store;
};

// Level and ARU come from state (44 and 12), not from their bars. No EFFECT BEAT line appears,
// because the beat was never switched on.
TEST_F(PresetsTest, NewPresetFileHoldsTheEightKeysInOrder) {
  state.PresetName = "party";
  store.SetState(BrightBar, 15);
  store.SetState(StepBar, 200);
  state.LevelValue = 44;
  state.AruValue = 12;
  store.SelectNumber(ModeCombo, 2);
  store.SelectNumber(EffectCombo, -3);
  state.EffectFileName = "disco.sdu";
  store.SetState(EffectSpeedBar, 4);
  SavePreset(state, store);
  EXPECT_EQ(ReadFileBytes("party.patt"),
            "Bright = 15\r\nStep = 200\r\nLevel = 44\r\nARU = 12\r\nEFFECT CMU = 2\r\nEFFECT SDU = -3\r\n"
            "EFFECT FILE = disco.sdu\r\nEFFECT DELAY = 4\r\n");
}

// Keys missing from the file reset their controls rather than keeping them: Bright 7 becomes 0,
// mode 3 becomes 0, the effect file becomes "effect.sdu" and the delay becomes 2.
TEST_F(PresetsTest, PresetWithOnlyLevel) {
  WriteFileBytes("calm.patt", "Level=10\r\n");
  store.SelectNumber(ModeCombo, 3);
  store.SelectNumber(EffectCombo, 4);
  state.EffectFileName = "other.sdu";
  store.SetState(BrightBar, 7);
  ShowPreset("calm");
  LoadPreset(state, store);
  EXPECT_EQ(store.State(LevelBar), 10);
  EXPECT_EQ(store.State(AruBar), 1);  // 0 clamped by the bar
  EXPECT_EQ(store.State(BrightBar), 0);
  EXPECT_EQ(store.State(StepBar), 0);
  EXPECT_EQ(store.State(ModeCombo), 0);
  EXPECT_EQ(store.State(EffectCombo), 0);
  EXPECT_EQ(state.EffectFileName, "effect.sdu");
  EXPECT_EQ(store.State(EffectSpeedBar), 2);
  EXPECT_EQ(store.State(ModeCombo), 0);
}

// "$3" reads as 3 for EFFECT CMU but as 0 for EFFECT DELAY. SDU 200 keeps its low 8 bits as
// signed, so 200 - 256 = -56. Level 99 shows as 60, and Step -4 shows as 0.
TEST_F(PresetsTest, ConversionsTruncationAndClamping) {
  WriteFileBytes("x.patt",
                 "EFFECT CMU=$3\r\nEFFECT DELAY=$3\r\nEFFECT SDU=200\r\nLevel=99\r\nStep=-4\r\nBright=abc\r\n");
  ShowPreset("x");
  LoadPreset(state, store);
  EXPECT_EQ(store.State(ModeCombo), 3);
  EXPECT_EQ(store.State(EffectSpeedBar), 0);  // the C-library rule knows no "$"
  EXPECT_EQ(store.State(EffectCombo), -56);   // low 8 bits, signed
  EXPECT_EQ(store.State(LevelBar), 60);
  EXPECT_EQ(store.State(StepBar), 0);
  EXPECT_EQ(store.State(BrightBar), 0);

  WriteFileBytes("y.patt", "EFFECT CMU=257\r\nEFFECT DELAY=letters\r\n");
  ShowPreset("y");
  LoadPreset(state, store);
  // 257 keeps only its low 8 bits, which give 1.
  EXPECT_EQ(store.State(ModeCombo), 1);
  EXPECT_EQ(store.State(EffectSpeedBar), 0);
}

// A mode with no item is still stored as the combo's state and written back as its number.
TEST_F(PresetsTest, AModeWithoutAnItemIsKeptAndSavedBack) {
  for (const char* number : {"9", "-2"}) {
    SCOPED_TRACE(number);
    WriteFileBytes("odd.patt", std::string("EFFECT CMU=") + number + "\r\n");
    ShowPreset("odd");
    LoadPreset(state, store);
    EXPECT_EQ(store.State(ModeCombo), std::stoi(number));
    EXPECT_EQ(store.Text(ModeCombo), "") << "no item is shown for it";
    state.PresetName = "odd";
    SavePreset(state, store);
    EXPECT_NE(ReadFileBytes("odd.patt").value_or("").find(std::string("EFFECT CMU = ") + number + "\r\n"),
              std::string::npos);
  }
}

// The preset file does not exist, so every control keeps its value and no file is created.
TEST_F(PresetsTest, MissingPresetChangesNothingAndAnEmptyNameSavesNoHiddenFile) {
  store.SetState(LevelBar, 33);
  store.SelectNumber(ModeCombo, 4);
  ShowPreset("gone");
  LoadPreset(state, store);
  EXPECT_EQ(store.State(LevelBar), 33);
  EXPECT_EQ(store.State(ModeCombo), 4);
  EXPECT_FALSE(std::filesystem::exists("gone.patt"));

  SavePreset(state, store);  // PresetName is empty
  EXPECT_FALSE(std::filesystem::exists(".patt"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1) << "only program/, nothing written";
}

// B has no EFFECT SDU or FILE keys. Switching back restores A only because the switch to B saved
// A's bars, and EnginePass had copied the Level and ARU bars into state first.
TEST_F(PresetsTest, SwitchingAToBAndBackRestoresA) {
  WriteFileBytes("B.patt", "Level=5\r\nARU=50\r\nBright=1\r\nStep=2\r\nEFFECT CMU=0\r\nEFFECT DELAY=5\r\n");
  state.PresetName = "A";
  store.SetState(LevelBar, 40);
  store.SetState(AruBar, 20);
  store.SetState(BrightBar, 9);
  store.SetState(StepBar, 77);
  store.SetState(EffectSpeedBar, 1);
  store.SelectNumber(ModeCombo, 2);
  EnginePass();

  SwitchTo("B");
  EXPECT_EQ(store.State(LevelBar), 5);
  EXPECT_EQ(store.State(AruBar), 50);
  EXPECT_EQ(store.State(EffectSpeedBar), 5);
  EXPECT_EQ(store.State(ModeCombo), 0);
  EnginePass();

  SwitchTo("A");
  EXPECT_EQ(store.State(LevelBar), 40);
  EXPECT_EQ(store.State(AruBar), 20);
  EXPECT_EQ(store.State(BrightBar), 9);
  EXPECT_EQ(store.State(StepBar), 77);
  EXPECT_EQ(store.State(EffectSpeedBar), 1);
  EXPECT_EQ(store.State(ModeCombo), 2);
  EXPECT_EQ(store.State(ModeCombo), 2);
}

TEST_F(PresetsTest, OnTheBeatIsWrittenOnlyOnceSwitchedOn) {
  // Never switched on: a preset loaded and saved keeps its bytes.
  const std::string party =
      "Level = 7\r\nARU = 3\r\nBright = 1\r\nStep = 2\r\nEFFECT CMU = 0\r\nEFFECT SDU = 1\r\n"
      "EFFECT FILE = effect.sdu\r\nEFFECT DELAY = 3\r\n";
  WriteFileBytes("party.patt", party);
  WriteFileBytes("calm.patt", "Level=1\r\n");
  // Loading and saving a file that never had the beat switched on writes no EFFECT BEAT line, so
  // party.patt keeps its bytes.
  SwitchTo("party");
  EnginePass();
  SwitchTo("calm");
  EXPECT_EQ(ReadFileBytes("party.patt"), party);

  // Switched on: the key is written and read back; switched off again it reads 0.
  SwitchTo("party");
  state.EffectBeat = 1;
  SwitchTo("calm");
  // calm.patt has no EFFECT BEAT key, so loading it sets the beat to 0.
  EXPECT_EQ(state.EffectBeat, 0);
  EXPECT_NE(ReadFileBytes("party.patt")->find("EFFECT BEAT = 1\r\n"), std::string::npos);
  SwitchTo("party");
  EXPECT_EQ(state.EffectBeat, 1);
  state.EffectBeat = 0;
  SwitchTo("calm");
  // Once the key has been written, switching the beat off writes "EFFECT BEAT = 0" rather than
  // dropping the line.
  EXPECT_NE(ReadFileBytes("party.patt")->find("EFFECT BEAT = 0\r\n"), std::string::npos);
  SwitchTo("party");
  EXPECT_EQ(state.EffectBeat, 0);
}

// Only files ending in exactly ".patt" are listed as presets, and only those in ".lng" as
// languages. So "calm.PATT", "notes.txt", the folder and the working directory's file are left
// out, and names lose their extension.
TEST_F(PresetsTest, ListsTheProgramDirectorySortedByNameWithExactCaseSelection) {
  // Cyrillic names in UTF-8 and in Windows-1251 ("Праздник", "Спокойно") keep their bytes.
  const std::string utf8 = "\xD0\x9F\xD1\x80\xD0\xB0\xD0\xB7\xD0\xB4\xD0\xBD\xD0\xB8\xD0\xBA";
  const std::string cp1251 = "\xD1\xEF\xEE\xEA\xEE\xE9\xED\xEE";
  for (const std::string& name :
       {std::string("Party.patt"), std::string("party.patt"), std::string(".patt"), std::string("notes.txt"),
        std::string("calm.PATT"), std::string("English.lng"), std::string(".lng"), std::string("Deutsch.lng"),
        std::string("beta.patt"), utf8 + ".patt", cp1251 + ".patt"}) {
    WriteFileBytes(state.ProgramDirectory + name, "");
  }
  std::filesystem::create_directory(state.ProgramDirectory + "folder.patt");
  WriteFileBytes("working.patt", "");  // the working directory is not listed

  state.PresetName = "party";
  state.LanguageName = "english";
  FillPresetCombo(state, store);
  FillLanguageCombo(state, store);

  // An empty name comes first. "beta" sorts before both "Party" and "party", and "Party" comes
  // before "party". The two Cyrillic names keep their raw bytes, with the UTF-8 name (first byte
  // D0) before the Windows-1251 name (D1).
  const std::vector<std::string> presets = {"", "beta", "Party", "party", utf8, cp1251};
  EXPECT_EQ(store.Items(PresetCombo), presets);
  EXPECT_EQ(store.Text(PresetCombo), "party");
  EXPECT_EQ(store.Items(LanguageCombo), (std::vector<std::string>{"", "Deutsch", "English"}));
  // Selection needs the exact case, so "english" selects nothing, and the state is -1.
  EXPECT_EQ(store.State(LanguageCombo), -1);  // "english" is not "English"

  // The empty name and the non-ASCII names are selected by their exact bytes as well.
  for (const std::string& name : {std::string(""), utf8, cp1251}) {
    state.PresetName = name;
    FillPresetCombo(state, store);
    EXPECT_EQ(store.Text(PresetCombo), name);
  }
}

}  // namespace
}  // namespace glimmora
