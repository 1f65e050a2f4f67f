// The program where a desktop piece is missing. Without a tray host it starts with its window
// shown, so it can be seen and ended, and SIGTERM ends it with exit code 0; without a display
// it says so on stderr and ends with exit code 1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/support/child_wait.h"
#include "tests/support/program_launch.h"
#include "tests/support/run_folder.h"
#include "tests/support/temp_directory.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::StopProcess;
using testing::WaitExit;
using testing::XDisplay;
using testing::XvfbSession;

class MissingDesktop : public ::testing::Test {
 protected:
  // Prepares the folder the program runs from and an XDG runtime folder with owner-only access,
  // the mode the XDG base directory rules require of that folder.
  MissingDesktop() {
    EXPECT_TRUE(testing::MakeRunFolder(run_));
    std::filesystem::create_directory(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
  }
  // Stops the child a test left running, so a failing check leaves no program behind.
  ~MissingDesktop() override { StopProcess(pid_); }

  TempWorkingDirectory folder_;
  std::string run_ = folder_.Path() + "run";
  std::string runtime_ = folder_.Path() + "xdg";
  pid_t pid_ = -1;
};

TEST_F(MissingDesktop, WithoutATrayTheWindowStartsShown) {
  XvfbSession xvfb(XvfbSession::Options{640, 480, false});
  ASSERT_TRUE(xvfb.Running());
  const XDisplay x(xvfb.Display());
  pid_ = testing::LaunchProgram(run_, xvfb.Display(), runtime_);
  bool shown = false;
  // Up to 200 polls of 100 ms, about 20 seconds; a poll also fails the test at once if the program
  // has already ended.
  for (int i = 0; i < 200 && !shown; ++i) {
    std::this_thread::sleep_for(100ms);
    shown = !x.ViewableTopLevel("Glimmora").empty();
    if (!shown && WaitExit(pid_, 0) >= 0) FAIL() << "the program ended at start-up on " << xvfb.Display();
  }
  ASSERT_TRUE(shown) << "the main window did not show";
  std::this_thread::sleep_for(500ms);
  // Half a second later there is still exactly one viewable window of that title.
  EXPECT_EQ(x.ViewableTopLevel("Glimmora").size(), 1u) << "the window stays shown";
  kill(pid_, SIGTERM);
  EXPECT_EQ(WaitExit(pid_, 20), 0);
  // The settings file written on the way out shows that SIGTERM ran the normal shutdown.
  EXPECT_NE(ReadFileBytes(run_ + "/setting.dat").value_or("").find("Invert = 0"), std::string::npos);
}

TEST_F(MissingDesktop, WithoutADisplayTheProgramSaysSoAndEndsWithOne) {
  const struct {
    const char* name;
    std::optional<std::string> display;
  } cases[] = {{"DISPLAY unset", std::nullopt}, {"nobody serves DISPLAY", ":65000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string errors = folder_.Path() + "stderr";
    // The child sends stderr to a file, starts in the run folder and drops WAYLAND_DISPLAY and
    // QT_QPA_PLATFORM, so Qt has only DISPLAY to find a display with.
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      const int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, STDERR_FILENO);
      // _exit leaves the forked copy of the test without running its exit handlers or destructors.
      if (chdir(run_.c_str()) != 0) _exit(127);
      unsetenv("WAYLAND_DISPLAY");
      unsetenv("QT_QPA_PLATFORM");
      setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
      if (c.display) {
        setenv("DISPLAY", c.display->c_str(), 1);
      } else {
        unsetenv("DISPLAY");
      }
      execl("./glimmora", "glimmora", static_cast<char*>(nullptr));
      _exit(127);
    }
    // ":65000" names a display no server is listening on, and it must end the same way as an unset
    // DISPLAY.
    EXPECT_EQ(WaitExit(pid_, 20), 1);
    const std::string message = ReadFileBytes(errors).value_or("");
    EXPECT_NE(message.find("glimmora: "), std::string::npos) << message;
    EXPECT_NE(message.find("DISPLAY"), std::string::npos) << message;
  }
}

}  // namespace
}  // namespace glimmora
