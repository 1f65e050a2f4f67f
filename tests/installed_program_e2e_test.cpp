// End to end: Glimmora installed into a DESTDIR and started the way the desktop starts it,
// through its launcher, under an Xvfb of the test's own. The program lives in a folder
// without data; the launcher seeds the user's folder and the program lists its languages
// from there: a user folder whose setting.dat chooses English shows the English title on the
// authors window. A second start through the launcher shows the window of the first and ends
// with exit code 0; closing that window ends the first with exit code 0.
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

#include "tests/support/child_wait.h"
#include "tests/support/program_launch.h"
#include "tests/support/shell_command.h"
#include "tests/support/temp_directory.h"
#include "tests/support/tray_click.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::XvfbSession;
using testing::XWindow;

constexpr const char* kTrayIconName = "glimmora";

class InstalledProgram : public ::testing::Test {
 protected:
  InstalledProgram() : xvfb_(XvfbSession::Options{640, 480, true}), x_(xvfb_.Display()) {
    mkdir(runtime_.c_str(), 0700);
  }
  ~InstalledProgram() override { testing::StopProcess(first_); }

  // Runs the installed launcher with a private home, data folder and runtime directory.
  pid_t Launch() const {
    const std::string launcher = root_ + "/usr/bin/glimmora";
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setenv("DISPLAY", xvfb_.Display().c_str(), 1);
    setenv("HOME", (temp_.Path() + "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (temp_.Path() + "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (temp_.Path() + "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    unsetenv("QT_QPA_PLATFORM");
    execl(launcher.c_str(), launcher.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  // Polls `ready` for up to twenty seconds while the first instance runs.
  bool WaitFor(const std::function<bool()>& ready) { return testing::WaitWhileRunning(first_, ready, 20); }

  static int ExitCode(pid_t pid) { return testing::WaitExit(pid, 20); }

  bool MenuOpen() const {
    for (const XWindow& w : x_.ViewableTopLevel(kTrayIconName)) {
      if (w.width > 1) return true;
    }
    return false;
  }

  void ChooseFromMenu(const std::string& keys) {
    ASSERT_TRUE(testing::PressTrayIcon(x_, kTrayIconName, 3));
    ASSERT_TRUE(WaitFor([&] { return MenuOpen(); })) << "the tray menu did not open";
    x_.Key(keys);
  }

  XvfbSession xvfb_;
  testing::XDisplay x_;
  TempWorkingDirectory temp_;
  std::string root_ = temp_.Path() + "root";
  std::string runtime_ = temp_.Path() + "xdg";
  pid_t first_ = -1;
};

TEST_F(InstalledProgram, RunsInTheUsersFolderAndListsItsLanguagesFromThere) {
  const testing::ShellResult install = testing::RunShell("DESTDIR=" + testing::ShellQuote(root_) +
                                                         " cmake --install " GLIMMORA_BINARY_DIR " --prefix /usr");
  ASSERT_EQ(install.exitCode, 0) << install.output;
  const std::string folder = temp_.Path() + "data/glimmora/";
  std::filesystem::create_directories(folder);
  WriteFileBytes(folder + "setting.dat", "Language = English\r\n");
  ASSERT_TRUE(xvfb_.Running());

  first_ = Launch();
  ASSERT_TRUE(WaitFor([&] { return x_.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon appeared";
  EXPECT_TRUE(std::filesystem::exists(folder + "English.lng")) << "the user's folder was not seeded";

  ASSERT_NO_FATAL_FAILURE(ChooseFromMenu("Up Up Return"));  // About
  EXPECT_TRUE(WaitFor([&] { return x_.ViewableTopLevel("Authors").size() == 1; }))
      << "no authors window with the English title";

  const pid_t second = Launch();
  EXPECT_EQ(ExitCode(second), 0);
  EXPECT_TRUE(WaitFor([&] { return x_.ViewableTopLevel("Glimmora").size() == 1; })) << "the window did not show";

  x_.RequestClose(x_.ViewableTopLevel("Glimmora")[0].id);
  EXPECT_EQ(ExitCode(first_), 0);
  first_ = -1;
}

}  // namespace
}  // namespace glimmora
