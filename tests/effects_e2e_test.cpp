// The running-lights effects in the real program, under an Xvfb of the test's own with trayer
// as the tray host, from a run folder of its own (shipped files only) and without any sound server (the
// input is silent): the shipped calm effect runs over the indicators, an effect file chosen in
// the open-file dialog plays its second effect, and a missing effect file brings up its
// message at start-up, after which the program goes on into the tray; with random effects
// selected, a file that disappears brings the message up at each choice, and the program can
// still be ended from the tray while the engine waits for it.
//
// With GLIMMORA_MEASURE_CPU_SECONDS=n set, the first test also prints the program's CPU time
// (user + system from /proc) over n seconds in the tray with the effect playing; nothing is
// asserted about it. Screenshots are kept in the build folder as tests/effects_*.png.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_wait.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/program_launch.h"
#include "tests/support/run_folder.h"
#include "tests/support/screen.h"
#include "tests/support/temp_directory.h"
#include "tests/support/tray_click.h"
#include "tests/support/tray_program_test.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::Screen;
using testing::XDisplay;
using testing::XvfbSession;
using testing::XWindow;

constexpr const char* kTrayIconName = "glimmora";
constexpr const char* kWindowTitle = "Glimmora";
constexpr const char* kErrorCaption = "Ошибка!";
constexpr const char* kOpenFileTitle = "Открыть файл";
constexpr int kLoadEffectsButtonX = 87, kLoadEffectsButtonY = 5;
constexpr int kExpandButtonX = 119, kExpandButtonY = 260;
constexpr int kLanguageComboX = 260, kLanguageComboY = 238;
// Indicator k's lamp: x = 10 + 9 (k - 1) + 4, y = 35 + 10 in the window.
constexpr std::uint32_t kLampOff = 0xBBBBBB;
constexpr std::uint32_t kLampOn = 0xFF0000;

class EffectsEndToEnd : public testing::TrayProgramTest {
 protected:
  EffectsEndToEnd() { WriteFileBytes(run_ + "/setting.dat", "X_form = 20\r\nY_form = 20\r\nPreset = Calm\r\n"); }

  static bool Holds(const std::string& file, const std::string& line) { return testing::HoldsLine(file, line); }

  void StartIntoTheTray() {
    ASSERT_TRUE(xvfb_.Running());
    pid_ = testing::LaunchProgram(run_, xvfb_.Display(), runtime_);
    ASSERT_TRUE(WaitFor([&] { return x_.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon appeared";
  }
  XWindow ShowWindow() {
    EXPECT_TRUE(testing::ClickTrayIconUntil(x_, pid_, kTrayIconName, [&] {
      return Viewable(kWindowTitle).has_value();
    })) << "the window did not show";
    return Viewable(kWindowTitle).value_or(XWindow{});
  }

  // The lamps of the 18 indicators in a screenshot: "1" lit, "0" dark, "?" hidden.
  std::string Lamps(const XWindow& window, const std::string& name) {
    Screen screen;
    if (!testing::TakeScreenshot(x_, GLIMMORA_BINARY_DIR "/tests/" + name + ".png", screen)) return "";
    std::string lamps;
    for (int k = 1; k <= 18; ++k)
      lamps += screen.At(window.x + 14 + 9 * (k - 1), window.y + 45) == kLampOff ? '0' : '1';
    return lamps;
  }
};

TEST_F(EffectsEndToEnd, TheShippedCalmEffectRunsOverTheIndicatorsInSilence) {
  ASSERT_NO_FATAL_FAILURE(StartIntoTheTray());
  if (const char* measure = std::getenv("GLIMMORA_MEASURE_CPU_SECONDS")) {
    const int seconds = std::atoi(measure);
    const long before = testing::CpuTicks(pid_);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long after = testing::CpuTicks(pid_);
    const double cpu = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::printf("CPU time of the program over %d s in the tray, calm effect playing: %.2f s (%.2f %% of one core)\n",
                seconds, cpu, 100.0 * cpu / seconds);
  }
  const XWindow window = ShowWindow();
  ASSERT_TRUE(WaitFor([&] { return Lamps(window, "effects_calm").find('1') != std::string::npos; })) << "no lamp lit";
  // The calm wave moves a block of three lamps along the row; while a step switches its
  // channels one after another a screenshot may catch two or four. A screenshot taken while
  // the slowed-down (sanitizer) program repaints may catch a picture in between, so one or
  // two odd ones are let pass.
  std::set<std::string> seen;
  std::vector<std::string> odd;
  for (int i = 0; i < 60 && seen.size() < 4; ++i) {
    std::this_thread::sleep_for(150ms);
    const std::string lamps = Lamps(window, "effects_calm");
    const auto lit = std::count(lamps.begin(), lamps.end(), '1');
    if (lit < 2 || lit > 4) {
      odd.push_back(lamps);
    } else {
      seen.insert(lamps);
    }
  }
  EXPECT_LE(odd.size(), 2u) << "first odd picture: " << odd.front();
  EXPECT_GE(seen.size(), 4u) << "the lamps did not move";
}

TEST_F(EffectsEndToEnd, AnEffectFileChosenInTheDialogPlaysItsSecondEffect) {
  WriteFileBytes(run_ + "/other.sdu", "\nNone lit\n0\n\nAll lit\n111111111111111111\n\nRandom\n");
  ASSERT_NO_FATAL_FAILURE(StartIntoTheTray());
  const XWindow window = ShowWindow();
  x_.Press(window.x + kLoadEffectsButtonX + 12, window.y + kLoadEffectsButtonY + 12, 1);
  ASSERT_TRUE(WaitFor([&] { return Viewable(kOpenFileTitle).has_value(); })) << "no open-file dialog";
  x_.Run("xdotool windowfocus --sync " + Viewable(kOpenFileTitle)->id + " type other.sdu");
  // The first Return may only take the completer's proposal.
  for (int i = 0; i < 3 && Viewable(kOpenFileTitle); ++i) {
    std::this_thread::sleep_for(300ms);
    x_.Key("Return");
  }
  ASSERT_TRUE(WaitFor([&] { return !Viewable(kOpenFileTitle); })) << "the dialog stayed open";
  EXPECT_TRUE(WaitFor([&] { return Lamps(window, "effects_other_file") == std::string(18, '1'); }))
      << "the second effect of the chosen file did not light every lamp";
}

TEST_F(EffectsEndToEnd, AMissingEffectFileShowsItsMessageAtStartUp) {
  std::filesystem::remove(run_ + "/effect.sdu");
  ASSERT_TRUE(xvfb_.Running());
  pid_ = testing::LaunchProgram(run_, xvfb_.Display(), runtime_);
  ASSERT_TRUE(WaitFor([&] { return Viewable(kErrorCaption).has_value(); })) << "no effect-file message";
  x_.Run("import -window root " GLIMMORA_BINARY_DIR "/tests/effects_missing_file.png");
  x_.Run("xdotool windowfocus --sync " + Viewable(kErrorCaption)->id + " key Return");
  EXPECT_TRUE(WaitFor([&] { return !Viewable(kErrorCaption) && x_.TrayIcons(kTrayIconName).size() == 1; }))
      << "the program did not go on into the tray";
}

TEST_F(EffectsEndToEnd, RandomEffectsFromAVanishedFileAskAgainAndExitStillWorks) {
  WriteFileBytes(run_ + "/setting.dat", "Preset = Party\r\n");
  ASSERT_TRUE(Holds(ReadFileBytes(run_ + "/Party.patt").value_or(""), "EFFECT SDU = 18"));
  ASSERT_NO_FATAL_FAILURE(StartIntoTheTray());
  // The tray icon may dock before start-up has read the effect file; once a lamp is lit the
  // engine plays effects from the file, and only then does the file vanish. The engine takes
  // its effects from the file as read at the last listing, so the language is chosen again
  // (Russian, keeping the message's caption) to list the vanished file.
  const XWindow window = ShowWindow();
  ASSERT_TRUE(WaitFor([&] { return Lamps(window, "effects_random").find('1') != std::string::npos; })) << "no lamp lit";
  std::filesystem::remove(run_ + "/effect.sdu");
  x_.Press(window.x + kExpandButtonX + 10, window.y + kExpandButtonY + 10, 1);
  ASSERT_TRUE(WaitFor([&] { return Viewable(kWindowTitle) && Viewable(kWindowTitle)->width == 340; }));
  x_.Press(window.x + kLanguageComboX + 30, window.y + kLanguageComboY + 10, 1);
  std::this_thread::sleep_for(500ms);
  x_.Key("R Return");
  for (int shown = 1; shown <= 2; ++shown) {
    // The next random choice comes 70 passes on; while an effect plays, a pass that shows a
    // step line lasts about 77 ms, so the first message may take several seconds.
    ASSERT_TRUE(testing::WaitWhileRunning(
        pid_, [&] { return Viewable(kErrorCaption).has_value(); }, 30))
        << "message " << shown;
    x_.Run("xdotool windowfocus --sync " + Viewable(kErrorCaption)->id + " key Return");
    ASSERT_TRUE(WaitFor([&] { return !Viewable(kErrorCaption); }));
  }
  // The engine stands still behind the next message; the tray menu's Exit ends the program.
  ASSERT_TRUE(WaitFor([&] { return Viewable(kErrorCaption).has_value(); }));
  ASSERT_TRUE(testing::PressTrayIcon(x_, kTrayIconName, 3));
  ASSERT_TRUE(WaitFor([&] {
    for (const XWindow& w : x_.ViewableTopLevel(kTrayIconName)) {
      if (w.width > 1) return true;
    }
    return false;
  })) << "the tray menu did not open";
  x_.Key("Up Return");
  EXPECT_EQ(WaitExit(), 0);
}

}  // namespace
}  // namespace glimmora
