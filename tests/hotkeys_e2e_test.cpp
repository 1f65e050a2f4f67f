// The global hotkeys of the real program under an Xvfb of the test's own (trayer as the tray
// host), run from a run folder of its own (shipped files only): while another program's window has the
// keyboard focus and Glimmora sits hidden in the tray, Shift+Alt+F7 held down for many engine
// passes and released advances the light-music mode by exactly one, as the current preset
// written at Exit shows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "tests/support/program_launch.h"
#include "tests/support/run_folder.h"
#include "tests/support/temp_directory.h"
#include "tests/support/tray_click.h"
#include "tests/support/tray_program_test.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::StopProcess;
using testing::XDisplay;
using testing::XvfbSession;

constexpr const char* kTrayIconName = "glimmora";
constexpr const char* kOtherTitle = "Another program";

// A window of another program, to hold the keyboard focus.
pid_t StartOtherProgram(const std::string& display) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  setenv("DISPLAY", display.c_str(), 1);
  execlp("xmessage", "xmessage", "-title", kOtherTitle, "-geometry", "+200+100", "Focus is here",
         static_cast<char*>(nullptr));
  _exit(127);
}

class HotkeysEndToEnd : public testing::TrayProgramTest {
 protected:
  ~HotkeysEndToEnd() override { StopProcess(other_); }

  std::string OtherWindow() const { return x_.Run("xdotool search --name '^" + std::string(kOtherTitle) + "$'"); }

  pid_t other_ = -1;
};

TEST_F(HotkeysEndToEnd, OnePressOfShiftAltF7InAnotherProgramAdvancesTheModeByOne) {
  ASSERT_TRUE(xvfb_.Running());
  WriteFileBytes(run_ + "/setting.dat", "Preset = Party\r\n");
  ASSERT_NE(ReadFileBytes(run_ + "/Party.patt").value_or("").find("EFFECT CMU = 2\r\n"), std::string::npos);
  pid_ = testing::LaunchProgram(run_, xvfb_.Display(), runtime_);
  ASSERT_TRUE(WaitFor([&] { return x_.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon appeared";

  other_ = StartOtherProgram(xvfb_.Display());
  ASSERT_TRUE(WaitFor([&] { return !OtherWindow().empty(); })) << "the other program shows no window";
  const std::string other = OtherWindow().substr(0, OtherWindow().find('\n'));
  x_.Run("xdotool windowfocus --sync " + other);
  ASSERT_EQ(x_.Run("xdotool getwindowfocus"), other + "\n") << "the other program has the focus";

  // Held for many engine passes (a silent pass sleeps 5 ms), then released.
  x_.Run("xdotool keydown shift+alt+F7");
  std::this_thread::sleep_for(500ms);
  x_.Run("xdotool keyup shift+alt+F7");
  std::this_thread::sleep_for(200ms);

  // Exit, the last item of the tray menu, saves the current preset.
  ASSERT_TRUE(testing::PressTrayIcon(x_, kTrayIconName, 3));
  ASSERT_TRUE(WaitFor([&] {
    for (const testing::XWindow& w : x_.ViewableTopLevel(kTrayIconName)) {
      if (w.width > 1) return true;
    }
    return false;
  })) << "the tray menu did not open";
  x_.Key("Up Return");
  EXPECT_EQ(WaitExit(), 0);
  const std::string preset = ReadFileBytes(run_ + "/Party.patt").value_or("");
  EXPECT_NE(preset.find("EFFECT CMU = 3\r\n"), std::string::npos) << preset;
}

}  // namespace
}  // namespace glimmora
