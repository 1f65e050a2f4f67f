// End to end: which sound the lights follow. A private PulseAudio daemon has two null sinks:
// its own, the default sink (what the computer plays), and "other", whose monitor is the
// default source (the input). A 1200 Hz tone (channel 12) lights channel 12's lamp and raises
// its bar when it plays into the source the program listens to, and raises no bar when it
// plays elsewhere. A new
// user hears what the computer plays; "Вход по умолчанию" chosen from the tray menu's
// "Источник звука" switches to the input at once, is saved in setting.dat, and is still in
// force after a restart.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/child_wait.h"
#include "tests/support/program_launch.h"
#include "tests/support/pulse_daemon.h"
#include "tests/support/run_folder.h"
#include "tests/support/screen.h"
#include "tests/support/temp_directory.h"
#include "tests/support/tray_click.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::Screen;
using testing::XvfbSession;
using testing::XWindow;

constexpr int kToneChannel = 12;
constexpr double kToneHz = 1200.0;  // bin 223 of band 11
constexpr const char* kTrayIconName = "glimmora";
constexpr const char* kChooseDefaultInput = "Down Down Down Down Right Down Return";
constexpr const char* kChooseExit = "Up Return";

class SoundSourceEndToEnd : public ::testing::Test {
 protected:
  SoundSourceEndToEnd() : xvfb_(XvfbSession::Options{640, 480, true}), x_(xvfb_.Display()) {}
  ~SoundSourceEndToEnd() override { testing::StopProcess(pid_); }

  // Polls `ready` for up to fifteen seconds while the program runs.
  bool WaitFor(const std::function<bool()>& ready) { return testing::WaitWhileRunning(pid_, ready, 15); }

  // Starts the program, shows its window from the tray icon and notes where it is.
  void StartWithWindow() {
    pid_ = testing::LaunchProgram(run_, xvfb_.Display(), runtime_);
    ASSERT_GT(pid_, 0);
    ASSERT_TRUE(WaitFor([&] { return x_.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon appeared";
    ASSERT_TRUE(testing::ClickTrayIconUntil(x_, pid_, kTrayIconName, [&] {
      return !x_.ViewableTopLevel("Glimmora").empty();
    })) << "the window did not show";
    window_ = x_.ViewableTopLevel("Glimmora")[0];
  }

  void ChooseFromMenu(const std::string& keys) {
    ASSERT_TRUE(testing::PressTrayIcon(x_, kTrayIconName, 3));
    ASSERT_TRUE(WaitFor([&] {
      for (const XWindow& w : x_.ViewableTopLevel(kTrayIconName)) {
        if (w.width > 1) return true;
      }
      return false;
    })) << "the tray menu did not open";
    x_.Key(keys);
  }

  // True when the picture is at rest with channel 12's lamp lit and its bar risen, the rest
  // dark; with lit false, when every bar is down (the lamps then play the running lights of
  // silence). Indicator k stands at x = 10 + 9 (k - 1), y = 35 in the window; row 10 is in
  // the lamp, row 78 the bar's second row from the bottom.
  bool Shows(bool lit) {
    Screen s;
    const std::string png = GLIMMORA_BINARY_DIR "/tests/sound_source_" + std::string(lit ? "lit" : "dark") + ".png";
    if (!testing::TakeScreenshot(x_, png, s)) return false;
    for (int k = 1; k <= 18; ++k) {
      const bool on = lit && k == kToneChannel;
      const int x = window_.x + 10 + 9 * (k - 1) + 4;
      if (lit && s.At(x, window_.y + 35 + 10) != (on ? 0xFF0000u : 0xBBBBBBu)) return false;
      if (s.At(x, window_.y + 35 + 78) != (on ? 0x00FF00u : 0x6B6B6Bu)) return false;
    }
    return true;
  }

  int ExitCode() { return testing::WaitExit(pid_, 20); }

  XvfbSession xvfb_;
  testing::XDisplay x_;
  TempWorkingDirectory folder_;
  std::string run_ = folder_.Path() + "run/";
  std::string runtime_ = folder_.Path();
  pid_t pid_ = -1;
  XWindow window_;
};

TEST_F(SoundSourceEndToEnd, WhatTheComputerPlaysByDefaultTheInputWhenChosenAlsoAfterARestart) {
  PulseDaemon daemon;
  ASSERT_TRUE(daemon.Start()) << daemon.Log();
  daemon.PointClientsHere();
  ASSERT_TRUE(daemon.AddSink("other"));
  ASSERT_TRUE(daemon.Pactl({"set-default-source", "other.monitor"}));
  ASSERT_TRUE(xvfb_.Running());
  ASSERT_TRUE(testing::MakeRunFolder(run_));
  WriteFileBytes(run_ + "Tone.patt", "Level = 10\r\nARU = 1\r\nEFFECT CMU = 1\r\n");
  std::string settings = "X_form = 20\r\nY_form = 20\r\nPreset = Tone\r\n";
  for (int k = 1; k <= 18; ++k)
    settings += "fr" + std::to_string(k) + " = " + (k == kToneChannel ? "0" : "39") + "\r\n";
  WriteFileBytes(run_ + "setting.dat", settings);

  // A new user: the tone the computer plays lights the lamp.
  ASSERT_TRUE(daemon.PlayTone(kToneHz, 3000, 120));
  ASSERT_NO_FATAL_FAILURE(StartWithWindow());
  EXPECT_TRUE(WaitFor([&] { return Shows(true); })) << "what the computer plays is not heard";

  // The input chosen: the same tone lights nothing, and the choice is saved at once.
  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(kChooseDefaultInput));
  EXPECT_TRUE(WaitFor([&] { return Shows(false); })) << "the lamp still follows what the computer plays";
  for (int i = 0; i < 8; ++i) {
    std::this_thread::sleep_for(250ms);
    EXPECT_TRUE(Shows(false)) << "the played tone lit the lamp with the input chosen";
  }
  const std::string saved = ReadFileBytes(run_ + "setting.dat").value_or("");
  EXPECT_NE(saved.find("\r\nSoundSource = @DEFAULT_SOURCE@\r\n"), std::string::npos) << saved;
  // A tone at the input lights the lamp.
  ASSERT_TRUE(daemon.PlayTone(kToneHz, 3000, 120, "other"));
  EXPECT_TRUE(WaitFor([&] { return Shows(true); })) << "the input is not heard";

  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu(kChooseExit));
  ASSERT_EQ(ExitCode(), 0);

  // After a restart the input is still the source: its tone lights the lamp, which what the
  // computer plays (silent now) would not.
  ASSERT_NO_FATAL_FAILURE(StartWithWindow());
  EXPECT_TRUE(WaitFor([&] { return Shows(true); })) << "the choice did not survive the restart";
  daemon.StopTone();
}

}  // namespace
}  // namespace glimmora
