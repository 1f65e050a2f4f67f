// The lock-key LEDs through the kernel's LED class, against a stand-in tree of LED folders
// that removes an LED's trigger on a 0 write as the kernel does: the LEDs follow the band
// groups on every keyboard, each LED gets its own saved state and trigger back, an LED that
// cannot be written gives one message while the others go on, and so does an unplugged
// keyboard.
#include "devices/platform/led_class_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/process_state.h"
#include "tests/support/led_class_stand_in.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

class LedTree {
 public:
  LedTree() : leds_(dir_.Path() + "leds") {}

  // An LED folder with its brightness, max_brightness and trigger files.
  void Add(const std::string& name, int brightness, const std::string& trigger = "none") {
    leds_.Add(name, brightness, trigger);
  }
  // The brightness of one keyboard's lock LEDs, as "num caps scroll" ("?": no such LED).
  std::string Lit(const std::string& keyboard) const {
    return leds_.Brightness(keyboard + "::numlock") + " " + leds_.Brightness(keyboard + "::capslock") + " " +
           leds_.Brightness(keyboard + "::scrolllock");
  }
  // The same for both keyboards, as "num caps scroll | num caps scroll".
  std::string Lit() const { return Lit("input3") + " | " + Lit("input7"); }
  // The first character of one LED's brightness.
  std::string Brightness(const std::string& name) const { return leds_.Brightness(name); }
  // Applies the kernel's rules to the writes so far.
  void Settle() { leds_.Settle(); }
  // The active trigger of each lock LED of one keyboard, as "num caps scroll".
  std::string Triggers(const std::string& keyboard) {
    Settle();
    return leds_.Trigger(keyboard + "::numlock") + " " + leds_.Trigger(keyboard + "::capslock") + " " +
           leds_.Trigger(keyboard + "::scrolllock");
  }
  const std::string& Root() const { return leds_.Root(); }

 private:
  TempWorkingDirectory dir_;
  testing::LedClassStandIn leds_;
};

// All a message stream holds.
std::string Text(std::FILE* messages) {
  std::fflush(messages);
  std::rewind(messages);
  std::string text;
  for (int c; (c = std::fgetc(messages)) != EOF;) text += static_cast<char>(c);
  return text;
}

// One pass of the engine: Num Lock shows the low group, Caps Lock the mid group, Scroll Lock
// the high group. The tree then applies the kernel's rules to what the pass wrote.
void Pass(LedClassKeyboard& leds, LedTree& tree, int low, int mid, int high) {
  leds.SetKeyboardLed('n', low);
  leds.SetKeyboardLed('c', mid);
  leds.SetKeyboardLed('s', high);
  tree.Settle();
}

// Two keyboards with Num Lock on, a mouse's LED and a non-input LED that are not lock keys.
void AddTwoKeyboards(LedTree& tree) {
  for (const char* keyboard : {"input3", "input7"}) {
    tree.Add(std::string(keyboard) + "::numlock", 1);
    tree.Add(std::string(keyboard) + "::capslock", 0);
    tree.Add(std::string(keyboard) + "::scrolllock", 0);
  }
  tree.Add("input9::kana", 0);
  tree.Add("phy0-led", 0);
}

TEST(LedClassKeyboard, LedsFollowTheBandGroupsAndGetTheirSavedStatesBack) {
  LedTree tree;
  AddTwoKeyboards(tree);
  std::FILE* messages = std::tmpfile();
  LedClassKeyboard leds(tree.Root(), messages);
  ASSERT_TRUE(leds.HasLeds());
  ProcessState state;
  leds.SampleLockKeys(state);
  EXPECT_EQ(state.SavedNumLock.load(), 1);
  EXPECT_EQ(state.SavedCapsLock.load(), 0);

  // Num Lock shows the low group, Caps Lock the mid group, Scroll Lock the high group.
  const struct {
    int low, mid, high;
    const char* lit;
  } passes[] = {
      {0, 1, 0, "0 1 0 | 0 1 0"},
      {1, 1, 1, "1 1 1 | 1 1 1"},
      {0, 0, 1, "0 0 1 | 0 0 1"},
  };
  for (const auto& pass : passes) {
    leds.SetKeyboardLed('n', pass.low);
    leds.SetKeyboardLed('c', pass.mid);
    leds.SetKeyboardLed('s', pass.high);
    EXPECT_EQ(tree.Lit(), pass.lit);
  }
  leds.RestoreLockKeys(state);
  EXPECT_EQ(tree.Lit(), "1 0 0 | 1 0 0");
  EXPECT_EQ(ReadFileBytes(tree.Root() + "/input9::kana/brightness"), "0\n");
  std::fflush(messages);
  EXPECT_EQ(std::ftell(messages), 0) << "no message while every LED can be written";
  std::fclose(messages);
}

// A brightness that cannot be opened for writing (a folder here, so that it also fails for
// root) and one whose writes fail (/dev/full): one message in all, the other LEDs still work.
TEST(LedClassKeyboard, AnLedThatCannotBeWrittenGivesOneMessage) {
  LedTree tree;
  AddTwoKeyboards(tree);
  std::filesystem::remove(tree.Root() + "/input3::capslock/brightness");
  std::filesystem::create_directory(tree.Root() + "/input3::capslock/brightness");
  std::filesystem::remove(tree.Root() + "/input7::scrolllock/brightness");
  std::filesystem::create_symlink("/dev/full", tree.Root() + "/input7::scrolllock/brightness");
  std::FILE* messages = std::tmpfile();
  LedClassKeyboard leds(tree.Root(), messages);
  for (int pass = 0; pass < 3; ++pass) {
    leds.SetKeyboardLed('n', pass % 2);
    leds.SetKeyboardLed('c', 1);
    leds.SetKeyboardLed('s', 1);
  }
  EXPECT_EQ(ReadFileBytes(tree.Root() + "/input3::numlock/brightness").value_or("").substr(0, 1), "0");
  EXPECT_EQ(ReadFileBytes(tree.Root() + "/input7::capslock/brightness").value_or("").substr(0, 1), "1");
  EXPECT_EQ(ReadFileBytes(tree.Root() + "/input3::scrolllock/brightness").value_or("").substr(0, 1), "1");
  std::fflush(messages);
  std::rewind(messages);
  std::string text;
  for (int c; (c = std::fgetc(messages)) != EOF;) text += static_cast<char>(c);
  EXPECT_NE(text.find("input3::capslock/brightness"), std::string::npos) << text;
  EXPECT_NE(text.find("install-udev-rule.sh --keyboard-leds"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  std::fclose(messages);
}

// Keyboards whose lock LEDs follow the console's lock keys through the kbd-* triggers, with
// the given states ("100": Num Lock lit).
void AddKeyboard(LedTree& tree, const std::string& keyboard, const std::string& lit) {
  const char* keys[] = {"numlock", "capslock", "scrolllock"};
  for (int k = 0; k < 3; ++k) tree.Add(keyboard + "::" + keys[k], lit[k] - '0', std::string("kbd-") + keys[k]);
}

// A 0 written to brightness removes the LED's trigger; switching the keyboard toggle off, and
// the exit, give each LED its state and its trigger back, so the console's lock keys drive the
// LEDs again. The passes leave Num Lock dark (lit at start) and Caps Lock lit (dark at start):
// a trigger written before the dark value would be removed by it again.
TEST(LedClassKeyboard, TriggersThatADarkPassRemovedComeBack) {
  LedTree tree;
  AddKeyboard(tree, "input3", "100");
  std::FILE* messages = std::tmpfile();
  LedClassKeyboard leds(tree.Root(), messages);
  ProcessState state;
  for (const char* round : {"toggle on, then off", "toggle on, then the exit"}) {
    leds.SampleLockKeys(state);
    Pass(leds, tree, 0, 1, 1);
    Pass(leds, tree, 1, 0, 0);
    Pass(leds, tree, 0, 1, 0);
    EXPECT_EQ(tree.Triggers("input3"), "none none none") << round;
    leds.RestoreLockKeys(state);
    EXPECT_EQ(tree.Lit("input3"), "1 0 0") << round;
    EXPECT_EQ(tree.Triggers("input3"), "kbd-numlock kbd-capslock kbd-scrolllock") << round;
  }
  EXPECT_NE(ReadFileBytes(tree.Root() + "/input3::capslock/trigger").value_or("").find("[kbd-capslock]"),
            std::string::npos);
  EXPECT_EQ(Text(messages), "");
  std::fclose(messages);
}

// Every LED is read, written and restored on its own: keyboards that show different states
// each get theirs back, and one whose Caps Lock LED reads dark and cannot be written (here
// /dev/full) does not keep the other keyboard's Caps Lock LED lit.
TEST(LedClassKeyboard, EachLedFollowsAndIsRestoredOnItsOwn) {
  LedTree tree;
  AddKeyboard(tree, "input3", "100");
  AddKeyboard(tree, "input7", "010");
  std::filesystem::remove(tree.Root() + "/input3::capslock/brightness");
  std::filesystem::create_symlink("/dev/full", tree.Root() + "/input3::capslock/brightness");
  std::FILE* messages = std::tmpfile();
  LedClassKeyboard leds(tree.Root(), messages);
  ProcessState state;
  leds.SampleLockKeys(state);
  // input3's Num and Scroll Lock LEDs as "num scroll".
  const auto numAndScroll = [&tree] {
    return tree.Brightness("input3::numlock") + " " + tree.Brightness("input3::scrolllock");
  };
  const struct {
    int low, mid, high;
    const char* lit;
  } passes[] = {{0, 1, 0, "0 1 0"}, {1, 0, 1, "1 0 1"}, {0, 1, 1, "0 1 1"}, {1, 0, 0, "1 0 0"}};
  for (const auto& pass : passes) {
    Pass(leds, tree, pass.low, pass.mid, pass.high);
    EXPECT_EQ(tree.Lit("input7"), pass.lit);
    EXPECT_EQ(numAndScroll(), std::to_string(pass.low) + " " + std::to_string(pass.high));
  }
  leds.RestoreLockKeys(state);
  EXPECT_EQ(tree.Lit("input7"), "0 1 0");
  EXPECT_EQ(numAndScroll(), "1 0");
  EXPECT_EQ(tree.Triggers("input7"), "kbd-numlock kbd-capslock kbd-scrolllock");
  const std::string text = Text(messages);
  EXPECT_NE(text.find("install-udev-rule.sh --keyboard-leds"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  std::fclose(messages);
}

// A keyboard unplugged while its LEDs are driven: its LEDs are dropped with one message that
// says so (not the advice about permissions), and the other keyboard goes on and gets its
// states and triggers back at the end. Sysfs answers ENODEV through the descriptors the
// program holds; the stand-in's removed files answer ENOENT at the next write.
TEST(LedClassKeyboard, AnUnpluggedKeyboardIsDroppedWithOneMessage) {
  LedTree tree;
  AddKeyboard(tree, "input3", "100");
  AddKeyboard(tree, "input7", "100");
  std::FILE* messages = std::tmpfile();
  LedClassKeyboard leds(tree.Root(), messages);
  ProcessState state;
  leds.SampleLockKeys(state);
  Pass(leds, tree, 0, 1, 1);
  for (const char* key : {"numlock", "capslock", "scrolllock"}) {
    std::filesystem::remove_all(tree.Root() + "/input3::" + key);
  }
  for (int pass = 0; pass < 4; ++pass) {
    Pass(leds, tree, pass % 2, 1 - pass % 2, pass % 2);
    EXPECT_EQ(tree.Lit("input7"), pass % 2 == 0 ? "0 1 0" : "1 0 1") << "pass " << pass;
  }
  leds.RestoreLockKeys(state);
  EXPECT_EQ(tree.Lit(), "? ? ? | 1 0 0");
  EXPECT_EQ(tree.Triggers("input7"), "kbd-numlock kbd-capslock kbd-scrolllock");
  const std::string text = Text(messages);
  EXPECT_NE(text.find("input3"), std::string::npos) << text;
  EXPECT_NE(text.find("went away"), std::string::npos) << text;
  EXPECT_EQ(text.find("install-udev-rule"), std::string::npos) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  std::fclose(messages);
}

}  // namespace
}  // namespace glimmora
