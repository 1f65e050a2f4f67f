/*
 * Exercises how setting.dat and LedColor.dat are read and written in the working directory: window
 * position, pins, switches, preset, language, thresholds and sound source in one file, lamp
 * colours in the other. Each test starts in a fresh temporary working directory from the fixture,
 * seeds a file with WriteFileBytes, calls a save or load function, and compares either the file's
 * bytes or the resulting ProcessState and ControlStore values. The fixture fills the pin, preset
 * and language lists before each test, because saving writes what those lists hold.
 */
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "core/sound_sources.h"
#include "settings/colours.h"
#include "settings/thresholds.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

class SettingsFileTest : public testing::Test {
 protected:
  // Pin list item i has the text i, so a selected index and the channel written coincide; for
  // example, state 3 on pin 1 is written as OUT1 = 3.
  SettingsFileTest() {
    // The pin lists offer "no channel" and the 18 channels, as the main window fills them.
    for (int pin = 1; pin <= kChannelCount; ++pin) {
      for (int item = 0; item <= 18; ++item) store.AddItem(PinComboId(pin), std::to_string(item));
    }
    store.AddItem(PresetCombo, "party");
    store.SetState(PresetCombo, 0);
    store.AddItem(LanguageCombo, "English");
    store.SetState(LanguageCombo, 0);
  }

  // Builds the eighteen OUTn lines that SaveSettings writes, OUT1 with the given channel and every
  // other pin 0; for example, PinLines(3) starts with "OUT1 = 3\r\n" and then runs OUT2 = 0
  // through OUT18 = 0.
  static std::string PinLines(int firstPinChannel) {
    std::string lines = "OUT1 = " + std::to_string(firstPinChannel) + "\r\n";
    for (int pin = 2; pin <= 18; ++pin) lines += "OUT" + std::to_string(pin) + " = 0\r\n";
    return lines;
  }

  // Each test gets its own working directory, so setting.dat and LedColor.dat start out absent.
  TempWorkingDirectory dir;
  ProcessState state;
  ControlStore store;
};

// With no file, SaveSettings creates one whose keys follow the order they are first written; a
// null position writes neither X_form nor Y_form.
TEST_F(SettingsFileTest, ExitCreatesTheKeysInOrderOfFirstWritingWithoutPosition) {
  store.SetState(PinComboId(1), 3);
  store.SetState(KeyboardToggle, 1);
  SaveSettings(state, store, nullptr);
  EXPECT_EQ(ReadFileBytes("setting.dat"),
            PinLines(3) + "KEY_LED = 1\r\nLPT_LED = 0\r\nPreset = party\r\nLanguage = English\r\nInvert = 0\r\n");
}

// Keys already in the file keep their place and are respaced to "key = value", X_form is updated
// in place, and keys not yet present are appended, so Y_form ends up after LPT_LED.
TEST_F(SettingsFileTest, CloseWritesThePositionAndLeavesHandWrittenIdsAlone) {
  WriteFileBytes("setting.dat", "PID=$5DF\r\nVID=0x16C0\r\nX_form=1\r\n");
  const WindowPosition position{-32000, 40};  // written as it is at a close request
  SaveSettings(state, store, &position);
  EXPECT_EQ(ReadFileBytes("setting.dat"), "PID = $5DF\r\nVID = 0x16C0\r\nX_form = -32000\r\n" + PinLines(0) +
                                              "KEY_LED = 0\r\nLPT_LED = 0\r\nY_form = 40\r\nPreset = party\r\n"
                                              "Language = English\r\nInvert = 0\r\n");
  // On reading, "$" marks hexadecimal, so $5DF becomes 0x5DF.
  ReadStartupSettings(state);
  EXPECT_EQ(state.UsbProductId, 0x5DF);
  EXPECT_EQ(state.UsbVendorId, 0);  // "0x" is not a hexadecimal prefix here
  EXPECT_EQ(state.XForm, -32000);
  EXPECT_EQ(state.YForm, 40);
  EXPECT_EQ(state.PresetName, "party");
  EXPECT_EQ(state.LanguageName, "English");
}

// Only real positions are written; a normal one creates a file holding just X_form and Y_form, and
// a negative y is kept as it is.
TEST_F(SettingsFileTest, WindowMoves) {
  SaveWindowPosition(-32000, 5);  // minimised: nothing
  EXPECT_FALSE(std::filesystem::exists("setting.dat"));
  SaveWindowPosition(120, -3);
  EXPECT_EQ(ReadFileBytes("setting.dat"), "X_form = 120\r\nY_form = -3\r\n");
}

// With no setting.dat, every reader leaves the state and the controls untouched, ThresholdsLoaded
// stays 0, and no reader creates the file.
TEST_F(SettingsFileTest, MissingFileReadsNothing) {
  state.PresetName = "kept";
  store.SetState(ThresholdBarId(4), 9);
  ReadStartupSettings(state);
  ReadSwitchesAndPins(store);
  LoadThresholds(state, store);
  EXPECT_EQ(state.PresetName, "kept");
  EXPECT_EQ(store.State(ThresholdBarId(4)), 9);
  EXPECT_EQ(state.ThresholdsLoaded, 0);
  EXPECT_FALSE(std::filesystem::exists("setting.dat"));
}

// The values go straight into the controls: fr2=99 is clamped to the bar's maximum, the
// non-numeric fr3 gives 0, $-hexadecimal is accepted so $A selects 10, and pin values outside
// 0..18 leave no selection.
TEST_F(SettingsFileTest, SwitchesPinsAndThresholdsGoStraightIntoTheControls) {
  WriteFileBytes("setting.dat",
                 "fr1=12\r\nfr2=99\r\nfr3=abc\r\nKEY_LED=1\r\nLPT_LED=$1\r\nOUT1=18\r\nOUT2=19\r\nOUT3=-1\r\n"
                 "OUT4=$A\r\nInvert=1\r\n");
  ReadSwitchesAndPins(store);
  EXPECT_EQ(store.State(ThresholdBarId(1)), 12);
  EXPECT_EQ(store.State(ThresholdBarId(2)), store.Maximum(ThresholdBarId(2)));
  EXPECT_EQ(store.State(ThresholdBarId(3)), 0);
  EXPECT_EQ(store.State(KeyboardToggle), 1);
  EXPECT_EQ(store.State(LptToggle), 1);
  EXPECT_EQ(store.State(PinComboId(1)), 18);
  EXPECT_EQ(store.State(PinComboId(2)), -1);  // outside 0..18: no selection
  EXPECT_EQ(store.State(PinComboId(3)), -1);
  EXPECT_EQ(store.State(PinComboId(4)), 10);
  EXPECT_EQ(store.State(InvertToggle), 1);

  // A pin without a selection is written back as 0 (no channel).
  SaveSettings(state, store, nullptr);
  // Reading the saved file back gives OUT2 as 0, which shows the unselected pin was written as 0,
  // while OUT1 keeps 18.
  ReadSwitchesAndPins(store);
  EXPECT_EQ(store.State(PinComboId(2)), 0);
  EXPECT_EQ(store.State(PinComboId(1)), 18);
}

// SaveThresholds writes only when the mode list's number is 1; in mode 2 the file stays byte for
// byte the same. In mode 1 it rewrites fr1..fr18 from the bars, and LoadThresholds restores them
// and sets ThresholdsLoaded to 1.
TEST_F(SettingsFileTest, ThresholdsAreSavedOnlyInModeOne) {
  WriteFileBytes("setting.dat", "fr1=5\r\n");
  store.SetState(ThresholdBarId(1), 20);
  store.SelectNumber(ModeCombo, 2);
  SaveThresholds(store);
  EXPECT_EQ(ReadFileBytes("setting.dat"), "fr1=5\r\n");

  store.SelectNumber(ModeCombo, 1);
  SaveThresholds(store);
  std::string expected = "fr1 = 20\r\n";
  // Bars 2..18 were never set, so their expected values are taken from the store rather than
  // fixed.
  for (int k = 2; k <= 18; ++k) {
    expected += "fr" + std::to_string(k) + " = " + std::to_string(store.State(ThresholdBarId(k))) + "\r\n";
  }
  EXPECT_EQ(ReadFileBytes("setting.dat"), expected);

  store.SetState(ThresholdBarId(1), 0);
  LoadThresholds(state, store);
  EXPECT_EQ(store.State(ThresholdBarId(1)), 20);
  EXPECT_EQ(state.ThresholdsLoaded, 1);
}

// A present but empty colour file gives every slot 255, which the test name calls red, plus the
// green spectrum colour.
TEST_F(SettingsFileTest, ColourFilePresentButEmptyGivesNineteenRedLamps) {
  WriteFileBytes("LedColor.dat", "");
  LoadColours(state);
  for (int k = 0; k < kSlots; ++k) EXPECT_EQ(state.ChannelColours[k], 255u) << k;
  EXPECT_EQ(state.SpectrColor, Rgb(0, 255, 0));

  // A colour of -1 writes nothing; a real colour is written as "slot = decimal" and also stored in
  // the state.
  SaveChannelColour(state, 4, -1);  // cancelled dialog
  EXPECT_EQ(ReadFileBytes("LedColor.dat"), "");
  SaveChannelColour(state, 4, 16711680);
  EXPECT_EQ(ReadFileBytes("LedColor.dat"), "4 = 16711680\r\n");
  EXPECT_EQ(state.ChannelColours[4], 16711680u);
}

// Keys are slot numbers; a key that is absent keeps its default, so slot 1 stays 255 and
// GdSpectrColor stays at its grey.
TEST_F(SettingsFileTest, ColourFileReadsKeysWithTheirDefaults) {
  WriteFileBytes("LedColor.dat", "0=0\r\n18=$FF\r\n7=65280\r\nBkSpectrColor=1\r\n");
  LoadColours(state);
  EXPECT_EQ(state.ChannelColours[0], 0u);
  EXPECT_EQ(state.ChannelColours[18], 0u);  // decimal only
  EXPECT_EQ(state.ChannelColours[7], 65280u);
  EXPECT_EQ(state.ChannelColours[1], 255u);
  EXPECT_EQ(state.BkSpectrColor, 1u);
  EXPECT_EQ(state.GdSpectrColor, Rgb(207, 207, 207));
}

// Without the file, loading sets slot 0 to grey and the others to 255, overwriting the earlier
// value; SaveChannelColour then neither creates the file nor changes the state.
TEST_F(SettingsFileTest, AbsentColourFileGivesGreyOffLampsAndChoosingAColourCreatesNothing) {
  state.ChannelColours[3] = 1;
  LoadColours(state);
  EXPECT_EQ(state.ChannelColours[0], Rgb(187, 187, 187));
  for (int k = 1; k < kSlots; ++k) EXPECT_EQ(state.ChannelColours[k], 255u) << k;
  SaveChannelColour(state, 3, 65280);
  EXPECT_EQ(state.ChannelColours[3], 255u);
  EXPECT_FALSE(std::filesystem::exists("LedColor.dat"));
}

// The shipped colour file shows exactly the built-in colours, so a fresh install looks as
// without it, and the first colour a user picks is kept.
TEST_F(SettingsFileTest, ShippedColourFileHoldsTheBuiltInColoursAndKeepsAChosenOne) {
  // Loaded with no colour file present, to capture the built-in colours for comparison.
  LoadColours(state);
  std::uint32_t builtIn[kSlots];
  for (int k = 0; k < kSlots; ++k) builtIn[k] = state.ChannelColours[k];
  const std::uint32_t named[] = {state.SpectrColor, state.BkSpectrColor, state.GdSpectrColor, state.BrLedColor};

  std::filesystem::copy_file(GLIMMORA_SOURCE_DIR "/data/LedColor.dat", "LedColor.dat");
  LoadColours(state);
  for (int k = 0; k < kSlots; ++k) EXPECT_EQ(state.ChannelColours[k], builtIn[k]) << k;
  const std::uint32_t shipped[] = {state.SpectrColor, state.BkSpectrColor, state.GdSpectrColor, state.BrLedColor};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shipped[i], named[i]) << i;

  // After saving slot 7 into the shipped file and reloading, the new colour is kept while slot 0
  // stays built-in.
  SaveChannelColour(state, 7, 65280);
  LoadColours(state);
  EXPECT_EQ(state.ChannelColours[7], 65280u);
  EXPECT_EQ(state.ChannelColours[0], builtIn[0]);
}

// ReadSoundSource falls back to kPlayedSound when the file, the key or its value is missing;
// @DEFAULT_SOURCE@ maps to kDefaultInput, and any other value is returned as written.
TEST_F(SettingsFileTest, SoundSourceDefaultsToWhatTheComputerPlaysAndKeepsTheOtherKeys) {
  struct Case {
    const char* file;  // nullptr: no setting.dat
    std::string_view source;
  };
  const Case cases[] = {
      {nullptr, kPlayedSound},
      {"X_form = 5\r\n", kPlayedSound},
      {"SoundSource =\r\n", kPlayedSound},
      {"SoundSource = @DEFAULT_SOURCE@\r\n", kDefaultInput},
      {"SoundSource = alsa_input.usb-mic\r\n", "alsa_input.usb-mic"},
  };
  for (const Case& c : cases) {
    // Removing the file first resets each case; removing an absent file just returns false.
    std::filesystem::remove("setting.dat");
    if (c.file != nullptr) WriteFileBytes("setting.dat", c.file);
    EXPECT_EQ(ReadSoundSource(), c.source) << (c.file ? c.file : "no file");
  }
  // SaveSoundSource replaces only the SoundSource line in place, keeping the keys around it and
  // their order.
  WriteFileBytes("setting.dat", "X_form = 5\r\nSoundSource = a\r\nInvert = 1\r\n");
  SaveSoundSource(kDefaultInput);
  EXPECT_EQ(ReadFileBytes("setting.dat"), "X_form = 5\r\nSoundSource = @DEFAULT_SOURCE@\r\nInvert = 1\r\n");
}

}  // namespace
}  // namespace glimmora
