// The program as a user meets it, under an Xvfb of the test's own with trayer as the tray
// host. Each test runs the program from a run folder of its own (the shipped files only), which is also its
// working directory, with a runtime directory of its own (the single-instance lock lives
// there): it starts into the tray with its window hidden; a second start ends at once with
// exit code 0 and the first instance, still the only one in the tray, shows its window; without the port library the
// warning with the built-in texts appears alone, and after Return the process ends with 0.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_wait.h"
#include "tests/support/program_launch.h"
#include "tests/support/run_folder.h"
#include "tests/support/temp_directory.h"
#include "tests/support/tray_program_test.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::StopProcess;
using testing::XDisplay;
using testing::XvfbSession;

constexpr const char* kTrayIconName = "glimmora";  // the tray icon window's name
constexpr const char* kWindowTitle = "Glimmora";
constexpr const char* kMessageCaption = "Файл отсутствует!";

class StartupEndToEnd : public testing::TrayProgramTest {
 protected:
  ~StartupEndToEnd() override {
    for (pid_t& pid : started_) StopProcess(pid);
  }

  // Starts the program in its folder with DISPLAY and the private runtime directory.
  pid_t Start() {
    const pid_t pid = testing::LaunchProgram(run_, xvfb_.Display(), runtime_);
    started_.push_back(pid);
    return pid;
  }

  // The exit code once the process has ended, -1 when it still runs after `seconds`.
  int WaitExit(pid_t pid, int seconds) {
    pid_t waited = pid;
    const int code = testing::WaitExit(waited, seconds);
    if (waited == -1) {
      for (pid_t& p : started_) {
        if (p == pid) p = -1;
      }
    }
    return code;
  }

  bool Running(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

  // Polls `ready` for up to `seconds` while the process runs.
  bool WaitFor(pid_t pid, const std::function<bool()>& ready, int seconds = 20) {
    return testing::WaitWhileRunning(pid, ready, seconds);
  }

  std::vector<std::string> VisibleWindowsNamed(const std::string& name) const {
    const std::string ids = x_.Run("xdotool search --onlyvisible --name '^" + name + "$'");
    std::vector<std::string> found;
    std::size_t start = 0;
    while (start < ids.size()) {
      const std::size_t end = ids.find('\n', start);
      if (end > start) found.push_back(ids.substr(start, end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    return found;
  }

  std::vector<pid_t> started_;
};

TEST_F(StartupEndToEnd, StartsIntoTheTrayWithItsWindowHidden) {
  ASSERT_TRUE(xvfb_.Running());
  const pid_t pid = Start();
  ASSERT_TRUE(WaitFor(pid, [&] { return x_.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon appeared";
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(Running(pid));
  EXPECT_TRUE(x_.ViewableTopLevel(kWindowTitle).empty()) << "the main window must stay hidden";
  EXPECT_TRUE(VisibleWindowsNamed(kWindowTitle).empty());
}

TEST_F(StartupEndToEnd, SecondStartShowsTheFirstInstancesWindowAndEndsWithExitCodeZero) {
  ASSERT_TRUE(xvfb_.Running());
  const pid_t first = Start();
  ASSERT_TRUE(WaitFor(first, [&] { return x_.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon appeared";
  ASSERT_TRUE(x_.ViewableTopLevel(kWindowTitle).empty());

  const pid_t second = Start();
  EXPECT_EQ(WaitExit(second, 20), 0);
  EXPECT_TRUE(WaitFor(first, [&] { return x_.ViewableTopLevel(kWindowTitle).size() == 1; }))
      << "the first instance's window did not show";
  EXPECT_EQ(x_.TrayIcons(kTrayIconName).size(), 1u) << "no second tray icon";
}

TEST_F(StartupEndToEnd, WithoutThePortLibraryOnlyTheWarningShowsAndReturnEndsWithZero) {
  ASSERT_TRUE(xvfb_.Running());
  std::filesystem::remove(run_ + "/libglimmora-port.so");
  const pid_t pid = Start();
  ASSERT_TRUE(WaitFor(pid, [&] { return VisibleWindowsNamed(kMessageCaption).size() == 1; }))
      << "the missing-library warning did not appear";
  EXPECT_TRUE(x_.TrayIcons(kTrayIconName).empty()) << "no tray icon before the warning is closed";
  EXPECT_TRUE(VisibleWindowsNamed(kWindowTitle).empty());
  const std::string message = VisibleWindowsNamed(kMessageCaption)[0];
  x_.Run("xdotool windowfocus --sync " + message + " key Return");
  EXPECT_EQ(WaitExit(pid, 20), 0);
  EXPECT_TRUE(x_.TrayIcons(kTrayIconName).empty()) << "the program never created a tray icon";
}

}  // namespace
}  // namespace glimmora
