// Running-lights effects from small effect files: the names listed for a language, the lines
// an effect loads, and the engine playing them pass by pass, with the random choice.
#include "engine/effects.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/codepage.h"
#include "core/control_ids.h"
#include "tests/doubles/counting_effect_message.h"
#include "tests/doubles/engine_rig.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

using Lines = std::vector<std::string>;

// An engine rig in a folder of its own whose effect.sdu holds `file`; silent input, mode 0,
// so that every pass runs the effect step.
struct EffectRig {
  explicit EffectRig(const std::string& file, const std::string& language = "", std::uint32_t seed = 1) : rig(seed) {
    WriteFileBytes("effect.sdu", file);
    rig.state.LanguageName = language;
    rig.state.EffectFileError = &message;
  }

  void Load(const std::string& name) { LoadEffect(rig.state, rig.store, name); }
  Lines Loaded() const { return *rig.state.EffectLines.Current().lines; }
  std::vector<std::string> Items() const { return rig.store.Items(EffectCombo); }
  // The 18 channels after one pass, channel 1 first.
  std::string Pass() {
    rig.engine.Pass();
    std::string lit;
    for (int ch = 1; ch <= kChannelCount; ++ch) lit += rig.state.ChannelOn[ch].load() ? '1' : '0';
    return lit;
  }

  TempWorkingDirectory directory;
  CountingEffectMessage message;
  EngineRig rig;
};

std::string Channels(std::initializer_list<int> lit) {
  std::string line(kChannelCount, '0');
  for (int ch : lit) line[ch - 1] = '1';
  return line;
}

TEST(LoadEffect, TakesTheStepAndDelayLinesOfTheNamedEffect) {
  const struct {
    const char* file;
    const char* name;
    Lines lines;
    int speed;  // EffectSpeedBar afterwards; it starts at 2
  } cases[] = {
      // lines before the first step are skipped; the first other line after them ends it
      {"A\nEnglish\nAlpha\nnote\n1\n01\nB\n001\n", "A", {"1", "01"}, 2},
      {"A\n1\n01\nB\n001\n", "B", {"001"}, 2},
      // a name met twice collects again; the lines of both places, in file order
      {"A\n1\nB\n01\nA\n001\n", "A", {"1", "001"}, 2},
      // the name line itself is a step line when it begins with 0 or 1
      {"x\n1000\n01\nend\n", "1000", {"1000", "01"}, 2},
      {"A\ndelay=5\n1\ndelay=x\n", "A", {"delay=5", "1", "delay=x"}, 2},
      // speed before the steps, and after them, where it also ends the effect
      {"A\nspeed=4\n1\n", "A", {"1"}, 4},
      {"A\n1\nspeed=3\n01\n", "A", {"1"}, 3},
      {"A\nspeed=9\n1\n", "A", {"1"}, 5},
      {"A\nspeed=fast\n1\n", "A", {"1"}, 0},
      // names are compared exactly
      {"a\n1\n A\n01\nA \n001\n", "A", {}, 2},
      // lines end at CR LF, CR and LF
      {"A\r\n1\r01\n001\r\nB", "A", {"1", "01", "001"}, 2},
  };
  for (const auto& c : cases) {
    EffectRig effect(c.file);
    effect.rig.store.SetState(EffectSpeedBar, 2);
    effect.Load(c.name);
    EXPECT_EQ(effect.Loaded(), c.lines) << c.file;
    EXPECT_EQ(effect.rig.store.State(EffectSpeedBar), c.speed) << c.file;
    EXPECT_EQ(effect.message.shown.load(), 0);
  }
}

TEST(LoadEffect, AZeroByteEndsALineLikeAnyLineEnd) {
  EffectRig effect(
      std::string("A\n1\0"
                  "01\n",
                  7));
  effect.Load("A");
  EXPECT_EQ(effect.Loaded(), (Lines{"1", "01"}));
}

TEST(ListEffects, NamesFollowTheLinesOfTheCurrentLanguage) {
  const struct {
    const char* file;
    const char* language;
    std::vector<std::string> items;
  } cases[] = {
      {"\nWave\nEnglish\nWave EN\n1\n\nRun\nEnglish\nRun EN\n01\n", "", {"Wave", "Run"}},
      {"\nWave\nEnglish\nWave EN\n1\n\nRun\nEnglish\nRun EN\n01\n", "English", {"Wave EN", "Run EN"}},
      // the line after the language line is a name whatever it holds
      {"English\nEnglish\nEnglish\n1\n", "English", {"English", "1"}},
      // a language line at the end of the file names an empty item
      {"English\nA\n1\nEnglish", "English", {"A", ""}},
      {"English\nA\n1\nEnglish\r\n", "English", {"A", ""}},
      {"english\nA\n", "English", {}},
      // a language named by a UTF-8 file name matches its Windows-1251 line in the effect file,
      // and a Windows-1251 name its own bytes
      {"\xD3\xEA\xF0\xE0\xBF\xED\xF1\xFC\xEA\xE0\n\xD5\xE2\xE8\xEB\xFF\n1\n",
       "\xD0\xA3\xD0\xBA\xD1\x80\xD0\xB0\xD1\x97\xD0\xBD\xD1\x81\xD1\x8C\xD0\xBA\xD0\xB0",
       {"\xD5\xE2\xE8\xEB\xFF"}},
      {"\xD3\xEA\xF0\xE0\xBF\xED\xF1\xFC\xEA\xE0\n\xD5\xE2\xE8\xEB\xFF\n1\n",
       "\xD3\xEA\xF0\xE0\xBF\xED\xF1\xFC\xEA\xE0",
       {"\xD5\xE2\xE8\xEB\xFF"}},
  };
  for (const auto& c : cases) {
    EffectRig effect(c.file, c.language);
    effect.rig.store.AddItem(EffectCombo, "old");
    ListEffects(effect.rig.state, effect.rig.store);
    EXPECT_EQ(effect.Items(), c.items) << c.file << " / " << c.language;
    // CountEffects counts what ListEffects lists, without touching the list.
    EXPECT_EQ(CountEffects(effect.rig.state.EffectFileName, c.language), static_cast<int>(c.items.size())) << c.file;
  }
  EXPECT_EQ(CountEffects("no such file.sdu", "English"), -1);
}

TEST(ListEffects, ListingForAnotherLanguageKeepsTheLoadedEffectPlaying) {
  EffectRig effect("\nWave\nEnglish\nWave EN\n1\n01\n");
  effect.Load("Wave");
  EXPECT_EQ(effect.Pass(), Channels({1}));
  {
    std::lock_guard lock(effect.rig.state.namesMutex);
    effect.rig.state.LanguageName = "English";
  }
  ListEffects(effect.rig.state, effect.rig.store);
  EXPECT_EQ(effect.Items(), std::vector<std::string>{"Wave EN"});
  EXPECT_EQ(effect.Pass(), Channels({2}));
}

// A missing file, and names that are no regular file: a directory, a FIFO without a writer
// (whose open or read would block) and a device that never ends.
TEST(Effects, AMissingFileKeepsTheListAndEveryLoadShowsTheMessage) {
  for (const char* name : {"gone.sdu", "folder.sdu", "fifo.sdu", "/dev/zero"}) {
    EffectRig effect("\nA\n1\n");
    std::filesystem::create_directory("folder.sdu");
    ASSERT_EQ(::mkfifo("fifo.sdu", 0600), 0);
    effect.Load("A");
    ASSERT_EQ(effect.Loaded(), Lines{"1"});
    effect.rig.store.AddItem(EffectCombo, "kept");
    {
      std::lock_guard lock(effect.rig.state.namesMutex);
      effect.rig.state.EffectFileName = name;
    }
    ListEffects(effect.rig.state, effect.rig.store);
    EXPECT_EQ(effect.Items(), std::vector<std::string>{"kept"}) << name;
    EXPECT_EQ(effect.message.shown.load(), 0) << name;
    for (int load = 1; load <= 2; ++load) {
      effect.Load("A");
      EXPECT_TRUE(effect.Loaded().empty()) << name;
      EXPECT_EQ(effect.message.shown.load(), load) << name;
    }
  }
}

TEST(EffectStep, ShowsLinesPassByPassWithTheSpeedAndTheDelays) {
  const std::string one = Channels({1});
  const std::string two = Channels({2});
  const struct {
    const char* file;
    int speed;
    std::vector<std::string> passes;  // channels after each pass
  } cases[] = {
      // the delay line's own pass and its 10 pause passes hold channel 2
      {"\nFX\n1\n01\ndelay=10\n", 0, {one, two, two, two, two, two, two, two, two, two, two, two, two, one, two}},
      // speed 2: a new line every third pass
      {"\nFX\n1\n01\n", 2, {one, one, one, two, two, two, one}},
      // a delay of 0 or less holds nothing beyond its own pass
      {"\nFX\n1\ndelay=-3\n01\n", 0, {one, one, two, one}},
  };
  for (const auto& c : cases) {
    EffectRig effect(c.file);
    effect.rig.store.SetState(EffectSpeedBar, c.speed);
    effect.Load("FX");
    std::vector<std::string> passes;
    for (std::size_t i = 0; i < c.passes.size(); ++i) passes.push_back(effect.Pass());
    EXPECT_EQ(passes, c.passes) << c.file;
  }
}

TEST(EffectStep, ChannelOnlyForACharacterOneAndDmxFollows) {
  const struct {
    const char* line;
    std::string lit;
  } cases[] = {
      {"1", Channels({1})},
      {"1a2 1x1", Channels({1, 5, 7})},
      {"0000000000000000011111", Channels({18})},
  };
  for (const auto& c : cases) {
    EffectRig effect(std::string("\nFX\n") + c.line + "\n");
    effect.Load("FX");
    for (int ch = 1; ch <= kChannelCount; ++ch) effect.rig.state.ChannelOn[ch] = 1;
    EXPECT_EQ(effect.Pass(), c.lit) << c.line;
    std::vector<std::string> dmx;
    for (const std::string& call : effect.rig.outputs.calls) {
      if (call.starts_with("dmx")) dmx.push_back(call);
    }
    ASSERT_EQ(dmx.size(), 18u);
    for (int ch = 1; ch <= kChannelCount; ++ch) {
      EXPECT_EQ(dmx[ch - 1], "dmx " + std::to_string(ch) + (c.lit[ch - 1] == '1' ? " 255" : " 0")) << c.line;
    }
  }
}

TEST(EffectStep, CountersGoOnAcrossLoadsAndAnEmptyListLeavesTheChannels) {
  EffectRig effect("\nA\n1\ndelay=3\n\nB\n01\n");
  effect.Load("A");
  EXPECT_EQ(effect.Pass(), Channels({1}));
  EXPECT_EQ(effect.Pass(), Channels({1}));  // the delay line
  effect.Load("B");
  for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(effect.Pass(), Channels({1})) << pass;
  EXPECT_EQ(effect.Pass(), Channels({2}));

  effect.Load("None");
  effect.rig.state.ChannelOn[7] = 1;
  EXPECT_EQ(effect.Pass(), Channels({2, 7}));
}

TEST(EffectSelection, TheLastItemLoadsAMiddleItemEverySeventyPasses) {
  EffectRig effect("\nFirst\n1\n\nMiddle\n01\n\nRandom\n");
  ListEffects(effect.rig.state, effect.rig.store);
  ASSERT_EQ(effect.Items(), (std::vector<std::string>{"First", "Middle", "Random"}));
  effect.rig.store.SelectNumber(EffectCombo, 2);
  effect.Pass();
  EXPECT_EQ(effect.Loaded(), Lines{"01"});
  EXPECT_EQ(effect.rig.engine.EffectChangeCounter(), 70);
  effect.rig.state.EffectLines.Replace({"1"});
  for (int pass = 0; pass < 69; ++pass) effect.Pass();
  EXPECT_EQ(effect.Loaded(), Lines{"1"});
  effect.Pass();
  EXPECT_EQ(effect.Loaded(), Lines{"01"});
}

TEST(EffectSelection, NeverTheFirstOrTheLastItemAndNothingBelowThreeItems) {
  EffectRig effect("\nA\n1\n\nB\n01\n\nC\n001\n\nD\n0001\n\nE\n00001\n", "", 7);
  ListEffects(effect.rig.state, effect.rig.store);
  effect.rig.store.SelectNumber(EffectCombo, 4);
  std::set<std::string> chosen;
  for (int pass = 0; pass < 70 * 60; ++pass) {
    effect.Pass();
    if (effect.rig.engine.EffectChangeCounter() == 70) chosen.insert(effect.Loaded().at(0));
  }
  EXPECT_EQ(chosen, (std::set<std::string>{"01", "001", "0001"}));

  for (int count : {0, 1, 2}) {
    EffectRig few("\nA\n1\n");
    for (int i = 0; i < count; ++i) few.rig.store.AddItem(EffectCombo, "A");
    few.rig.store.SelectNumber(EffectCombo, count - 1);
    few.Pass();
    EXPECT_EQ(few.rig.engine.EffectChangeCounter(), 0) << count;
    EXPECT_TRUE(few.Loaded().empty()) << count;
  }
}

// A refill of the list (a language change) while the engine passes: the engine never sees the
// list half filled, so with the fourth of six effects chosen, three items in the list could
// pass for the last item selected (random effects) and have one loaded at random.
TEST(EffectSelection, ARefillOfTheListNeverLooksLikeTheRandomItem) {
  EffectRig effect("\nA\n1\n\nB\n01\n\nC\n001\n\nD\n0001\n\nE\n00001\n\nRandom\n");
  ListEffects(effect.rig.state, effect.rig.store);
  effect.rig.store.SelectNumber(EffectCombo, 2);
  effect.Load("C");
  const std::uint64_t loaded = effect.rig.state.EffectLines.Generation();
  int passes = 0;
  bool inPass = false;             // the pass's own changes (its lamps) notify too
  effect.rig.store.TakeChanges();  // so that the next change notifies
  effect.rig.store.SetChangeNotifier([&] {
    effect.rig.store.TakeChanges();
    if (inPass) return;
    inPass = true;
    effect.rig.engine.Pass();  // as if the engine thread ran a pass right after each change
    inPass = false;
    ++passes;
  });
  ListEffects(effect.rig.state, effect.rig.store);
  effect.rig.store.SetChangeNotifier(nullptr);
  EXPECT_GE(passes, 1);
  EXPECT_EQ(effect.rig.state.EffectLines.Generation(), loaded) << "an effect was chosen at random";
  EXPECT_EQ(effect.rig.store.ItemCount(EffectCombo), 6);
}

// The random choice is an index into the library the main thread read at the last listing:
// the engine never reads the file, and a listing for another language (or file) gives it the
// new library, the selection kept.
TEST(EffectSelection, TheRandomChoiceTakesTheLibraryOfTheLastListing) {
  const std::string file =
      "\nFirst\n1\n\nMiddle\n01\n\nRandom\n"
      "English\nFirst EN\nEnglish\nMiddle EN\n001\nEnglish\nRandom EN\n";
  EffectRig effect(file);
  ListEffects(effect.rig.state, effect.rig.store);
  std::remove("effect.sdu");
  effect.rig.store.SelectNumber(EffectCombo, 2);
  effect.Pass();
  EXPECT_EQ(effect.Loaded(), Lines{"01"});
  EXPECT_EQ(effect.message.shown.load(), 0) << "the removed file was read";

  WriteFileBytes("effect.sdu", file);
  {
    std::lock_guard lock(effect.rig.state.namesMutex);
    effect.rig.state.LanguageName = "English";
  }
  ListEffects(effect.rig.state, effect.rig.store);
  EXPECT_EQ(effect.Items(), (std::vector<std::string>{"First EN", "Middle EN", "Random EN"}));
  EXPECT_EQ(effect.rig.store.State(EffectCombo), 2);
  for (int pass = 0; pass < 70; ++pass) effect.Pass();
  EXPECT_EQ(effect.Loaded(), Lines{"001"});
}

TEST(EffectSelection, ARandomChoiceFromAMissingFileShowsTheMessageEachTime) {
  EffectRig effect("\nA\n1\n\nB\n01\n\nC\n");
  ListEffects(effect.rig.state, effect.rig.store);
  std::remove("effect.sdu");
  ListEffects(effect.rig.state, effect.rig.store);
  effect.rig.store.SelectNumber(EffectCombo, 2);
  for (int pass = 0; pass < 141; ++pass) effect.Pass();
  EXPECT_EQ(effect.message.shown.load(), 3);
}

}  // namespace
}  // namespace glimmora
