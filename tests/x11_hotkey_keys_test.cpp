// The hotkey keys read from an X server: under an Xvfb of the test's own, keys held with
// xdotool (Shift and Alt of either side, F6 to F8) read as held and released ones as free;
// a combination pressed and released between two reads reads as held once, and each chord
// counts as one press however quick; without a display every key reads as released.
#include "hotkeys/platform/x11_hotkey_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

std::string Describe(const HeldKeys& keys) {
  std::string held;
  if (keys.shift) held += "shift ";
  if (keys.alt) held += "alt ";
  for (int k = 0; k < 3; ++k) {
    if (keys.function[k]) held += "F" + std::to_string(6 + k) + " ";
  }
  return held;
}

TEST(X11HotkeyKeys, WithoutADisplayNoKeyIsHeld) {
  X11HotkeyKeys keys(":31999");
  EXPECT_FALSE(keys.HasDisplay());
  EXPECT_EQ(Describe(keys.Read()), "");
}

TEST(X11HotkeyKeys, HeldKeysOfEitherSideReadAsHeld) {
  testing::XvfbSession xvfb(testing::XvfbSession::Options{320, 240});
  ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
  X11HotkeyKeys keys(xvfb.Display());
  ASSERT_TRUE(keys.HasDisplay());
  const testing::XDisplay x(xvfb.Display());
  const struct {
    const char* xdotoolKeys;
    const char* held;
  } cases[] = {
      {"Shift_L+Alt_L+F6", "shift alt F6 "},
      {"Shift_R+Alt_R+F7", "shift alt F7 "},
      {"F8", "F8 "},
      {"Shift_L+F6+F7+F8", "shift F6 F7 F8 "},
      {"F5+Control_L", ""},
  };
  for (const auto& c : cases) {
    x.Run(std::string("xdotool keydown ") + c.xdotoolKeys);
    EXPECT_EQ(Describe(keys.Read()), c.held) << c.xdotoolKeys;
    x.Run(std::string("xdotool keyup ") + c.xdotoolKeys);
    EXPECT_EQ(Describe(keys.Read()), "") << c.xdotoolKeys << " released";
  }
}

TEST(X11HotkeyKeys, APressBetweenTwoReadsReadsAsHeldOnce) {
  testing::XvfbSession xvfb(testing::XvfbSession::Options{320, 240});
  ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
  X11HotkeyKeys keys(xvfb.Display());
  ASSERT_TRUE(keys.HasDisplay());
  const testing::XDisplay x(xvfb.Display());
  EXPECT_EQ(Describe(keys.Read()), "");
  x.Run("xdotool key Shift_L+Alt_R+F8");
  EXPECT_EQ(Describe(keys.Read()), "shift alt F8 ");
  EXPECT_EQ(Describe(keys.Read()), "");
}

// Key-macro tools send whole chords within a few milliseconds: each one between two reads
// counts as one press of its combination, and a combination held on counts once.
TEST(X11HotkeyKeys, EachChordCountsOnceHoweverQuick) {
  testing::XvfbSession xvfb(testing::XvfbSession::Options{320, 240});
  ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start";
  X11HotkeyKeys keys(xvfb.Display());
  ASSERT_TRUE(keys.HasDisplay());
  const testing::XDisplay x(xvfb.Display());
  using Presses = std::array<int, 3>;
  EXPECT_EQ(keys.Read().presses, (Presses{0, 0, 0}));
  std::string chords = "xdotool key --delay 1";
  for (int n = 0; n < 20; ++n) chords += " Shift_L+Alt_R+F8";
  x.Run(chords + " Shift_R+Alt_L+F6 F7");
  EXPECT_EQ(keys.Read().presses, (Presses{1, 0, 20}));
  x.Run("xdotool keydown Shift_L+Alt_L+F7");
  EXPECT_EQ(keys.Read().presses, (Presses{0, 1, 0}));
  EXPECT_EQ(keys.Read().presses, (Presses{0, 0, 0})) << "held on";
  x.Run("xdotool keyup F7 keydown F7");
  EXPECT_EQ(keys.Read().presses, (Presses{0, 1, 0})) << "F7 again while Shift and Alt stay held";
  x.Run("xdotool keyup Shift_L+Alt_L+F7");
}

}  // namespace
}  // namespace glimmora
