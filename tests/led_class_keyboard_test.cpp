// The lock-key LEDs through the kernel's LED class, against a stand-in tree of LED folders:
// the LEDs follow the band groups on every keyboard, get their saved states back, and an LED
// that cannot be written gives one message while the others go on.
#include "devices/platform/led_class_keyboard.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/process_state.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

class LedTree {
 public:
  LedTree() : root_(dir_.Path() + "leds") {}

  // An LED folder with its brightness and max_brightness files.
  void Add(const std::string& name, int brightness) {
    std::filesystem::create_directories(root_ + "/" + name);
    WriteFileBytes(root_ + "/" + name + "/brightness", std::to_string(brightness) + "\n");
    WriteFileBytes(root_ + "/" + name + "/max_brightness", "1\n");
  }
  // The brightness of every lock LED of both keyboards, as "num caps scroll | num caps scroll".
  std::string Lit() const {
    std::string text;
    for (const char* keyboard : {"input3", "input7"}) {
      if (!text.empty()) text += " |";
      for (const char* led : {"::numlock", "::capslock", "::scrolllock"}) {
        text += " " + ReadFileBytes(root_ + "/" + keyboard + led + "/brightness").value_or("?").substr(0, 1);
      }
    }
    return text.substr(1);
  }
  const std::string& Root() const { return root_; }

 private:
  TempWorkingDirectory dir_;
  std::string root_;
};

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

}  // namespace
}  // namespace glimmora
