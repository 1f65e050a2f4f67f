// The effect file shipped in data/: every effect has a name in each shipped language, the names
// of one effect load the same lines, every effect but the last (the random choice) has lines to show,
// and every shipped preset selects an item that exists.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"
#include "engine/effects.h"
#include "settings/presets.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

// The shipped data directory; GLIMMORA_SOURCE_DIR is a string literal from the build.
const std::string kData = std::string(GLIMMORA_SOURCE_DIR) + "/data/";

// Sets the language under namesMutex, then lists the effects, so the items returned are the effect
// names in that language.
std::vector<std::string> ItemsFor(ProcessState& state, ControlStore& store, const std::string& language) {
  {
    std::lock_guard lock(state.namesMutex);
    state.LanguageName = language;
  }
  ListEffects(state, store);
  return store.Items(EffectCombo);
}

// Loads the named effect and copies the lines that are now current in state.EffectLines.
std::vector<std::string> LinesOf(ProcessState& state, ControlStore& store, const std::string& name) {
  LoadEffect(state, store, name);
  return *state.EffectLines.Current().lines;
}

// A valid line is either "delay=" followed by a value, or exactly kChannelCount characters, each 0
// or 1.
bool IsEffectLine(const std::string& line) {
  if (line.starts_with("delay=")) return line.size() > 6;
  return line.size() == kChannelCount && line.find_first_not_of("01") == std::string::npos;
}

TEST(ShippedEffects, EveryEffectHasItsNamesAndItsLines) {
  TempWorkingDirectory directory;
  WriteFileBytes("effect.sdu", ReadFileBytes(kData + "effect.sdu").value());
  ProcessState state;
  ControlStore store;
  // The empty language gives the built-in names, which serve as the reference list; at least 17
  // effects are expected.
  const std::vector<std::string> russian = ItemsFor(state, store, "");
  const std::vector<std::string> english = ItemsFor(state, store, "English");
  ASSERT_GE(russian.size(), 17u);
  ASSERT_EQ(english.size(), russian.size());
  EXPECT_EQ(english.back(), "Random");

  for (std::size_t i = 0; i < russian.size(); ++i) {
    const std::vector<std::string> lines = LinesOf(state, store, russian[i]);
    EXPECT_FALSE(russian[i].empty()) << i;
    // The last item is the random choice and is checked on its own.
    if (i + 1 == russian.size()) {
      EXPECT_TRUE(lines.empty()) << "the random choice plays no lines of its own";
      continue;
    }
    // Lines starting with "d" are delays, so at least one other line must be a step.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return !l.starts_with("d"); }))
        << english[i] << " shows no step line";
    for (const std::string& line : lines) EXPECT_TRUE(IsEffectLine(line)) << english[i] << ": " << line;
  }

  // Every shipped language names every effect, and its names load the same lines.
  for (const char* language : {"English", "Deutsch", "Ukrainian"}) {
    SCOPED_TRACE(language);
    const std::vector<std::string> names = ItemsFor(state, store, language);
    ASSERT_EQ(names.size(), russian.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      EXPECT_FALSE(names[i].empty()) << i;
      // Names are matched by their position in the list: the i-th name in each language must load
      // the same lines as the i-th built-in name.
      EXPECT_EQ(LinesOf(state, store, names[i]), LinesOf(state, store, russian[i])) << names[i];
    }
  }
}

// For each shipped preset, loading it into a fresh state and store and then listing the effects
// must leave EffectCombo selecting an index inside the list.
TEST(ShippedEffects, ThePresetsSelectItemsThatExist) {
  TempWorkingDirectory directory;
  WriteFileBytes("effect.sdu", ReadFileBytes(kData + "effect.sdu").value());
  for (const char* preset : {"Calm", "LevelMeter", "Party"}) {
    WriteFileBytes(std::string(preset) + ".patt", ReadFileBytes(kData + preset + ".patt").value());
    ProcessState state;
    ControlStore store;
    store.AddItem(PresetCombo, preset);
    store.SetState(PresetCombo, 0);
    LoadPreset(state, store);
    ListEffects(state, store);
    EXPECT_GE(store.State(EffectCombo), 0) << preset;
    EXPECT_LT(store.State(EffectCombo), store.ItemCount(EffectCombo)) << preset;
  }
}

}  // namespace
}  // namespace glimmora
