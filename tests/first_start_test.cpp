// The first start in a user's folder: the language follows the desktop's locale once, is
// written into setting.dat, and the shipped setting.dat gives a working set-up (a preset whose
// mode lights the lamps from the first sound, thresholds at the middle, pins 1..18 in order).
#include "settings/first_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/light_modes.h"
#include "core/process_state.h"
#include "settings/presets.h"
#include "settings/settings_file.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

const std::string kData = std::string(GLIMMORA_SOURCE_DIR) + "/data/";

TEST(FirstStartTest, LanguageFollowsTheLocale) {
  const struct {
    const char* locale;
    const char* language;
  } cases[] = {
      {"de_DE.UTF-8", "Deutsch"}, {"de_AT", "Deutsch"},       {"uk_UA.UTF-8", "Ukrainian"},
      {"ru_RU.UTF-8", "Russian"}, {"be_BY@latin", "Russian"}, {"en_GB.UTF-8", "English"},
      {"fr_FR.UTF-8", "English"}, {"C", "English"},           {"", "English"},
      {"dea", "English"},
  };
  for (const auto& c : cases) EXPECT_EQ(LanguageForLocale(c.locale), c.language) << c.locale;
  // Every language the table can choose ships as a language file.
  for (const char* language : {"Deutsch", "Ukrainian", "Russian", "English"}) {
    EXPECT_TRUE(std::filesystem::exists(kData + language + ".lng")) << language;
  }
}

TEST(FirstStartTest, TheShippedSettingsStartOnceInTheLocalesLanguage) {
  TempWorkingDirectory dir;
  std::filesystem::copy_file(kData + "setting.dat", "setting.dat");
  ProcessState state;
  ASSERT_TRUE(TakeFirstStart(state, "uk_UA.UTF-8"));
  EXPECT_EQ(state.LanguageName, "Ukrainian");
  const std::string written = ReadFileBytes("setting.dat").value_or("");
  EXPECT_NE(written.find("Language = Ukrainian\r\n"), std::string::npos) << written;
  EXPECT_NE(written.find("FirstStart = 0\r\n"), std::string::npos) << written;

  // The next start is an ordinary one and keeps the language, whatever the locale says.
  ProcessState next;
  EXPECT_FALSE(TakeFirstStart(next, "de_DE.UTF-8"));
  ReadStartupSettings(next);
  EXPECT_EQ(next.LanguageName, "Ukrainian");
  EXPECT_EQ(ReadFileBytes("setting.dat"), written);
}

TEST(FirstStartTest, ASettingsFileWithoutTheMarkerIsNoFirstStart) {
  TempWorkingDirectory dir;
  ProcessState state;
  EXPECT_FALSE(TakeFirstStart(state, "de_DE.UTF-8")) << "no setting.dat";
  EXPECT_FALSE(std::filesystem::exists("setting.dat"));
  WriteFileBytes("setting.dat", "Preset = Calm\r\n");
  EXPECT_FALSE(TakeFirstStart(state, "de_DE.UTF-8"));
  EXPECT_EQ(ReadFileBytes("setting.dat"), "Preset = Calm\r\n");
  EXPECT_EQ(state.LanguageName, "");
}

TEST(FirstStartTest, TheShippedSettingsGiveLampsThatFollowTheMusic) {
  TempWorkingDirectory dir;
  for (const char* file : {"setting.dat", "LevelMeter.patt", "Party.patt", "Calm.patt"}) {
    std::filesystem::copy_file(kData + file, file);
  }
  ProcessState state;
  ControlStore store;
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    for (int item = 0; item <= kChannelCount; ++item) store.AddItem(PinComboId(pin), std::to_string(item));
  }
  state.ProgramDirectory = dir.Path();
  ReadStartupSettings(state);
  FillPresetCombo(state, store);
  LoadPreset(state, store);
  ReadSwitchesAndPins(store);
  ASSERT_GE(store.State(PresetCombo), 0) << "the preset setting.dat names is not shipped";
  const LightModeRow* mode = FindLightMode(store.State(ModeCombo));
  ASSERT_NE(mode, nullptr);
  // A level-meter mode lights lamps from the first sound and keeps the thresholds shown.
  EXPECT_TRUE(store.State(ModeCombo) == 4 || store.State(ModeCombo) == 5) << int(store.State(ModeCombo));
  EXPECT_FALSE(mode->zeroedAtStart);
  for (int k = 1; k <= kChannelCount; ++k) {
    EXPECT_EQ(store.State(ThresholdBarId(k)), 20) << "threshold " << k;
    EXPECT_EQ(store.State(PinComboId(k)), k) << "pin " << k;
  }
}

}  // namespace
}  // namespace glimmora
