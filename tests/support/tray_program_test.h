// The fixture of end-to-end tests that run the real program under an Xvfb of the test's own
// with trayer as the tray host, from a run folder of its own (shipped files only, its working
// directory) and with a runtime directory of its own. The folder is that of a later start: its
// setting.dat is what the first start leaves of the shipped one's marker, "FirstStart = 0"
// (a test may write its own); tests of the first start assemble folders of their own. The program started is stopped by
// its process id when the test ends.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

#include "tests/support/child_wait.h"
#include "tests/support/program_launch.h"
#include "tests/support/run_folder.h"
#include "tests/support/temp_directory.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora::testing {

class TrayProgramTest : public ::testing::Test {
 protected:
  TrayProgramTest() : xvfb_(XvfbSession::Options{640, 480, true}), x_(xvfb_.Display()) {
    EXPECT_TRUE(MakeRunFolder(run_));
    WriteFileBytes(run_ + "/setting.dat", "FirstStart = 0\r\n");
    mkdir(runtime_.c_str(), 0700);
  }
  ~TrayProgramTest() override { StopProcess(pid_); }

  void Start() { pid_ = LaunchProgram(run_, xvfb_.Display(), runtime_); }

  // The exit code once the program has ended; -1 while it still runs after 20 seconds.
  int WaitExit() { return testing::WaitExit(pid_, 20); }

  // Polls `ready` for up to ten seconds while the program runs.
  bool WaitFor(const std::function<bool()>& ready) { return WaitWhileRunning(pid_, ready, 10); }

  // The first viewable top-level window of this name; with popupOnly, the first one wider
  // than a pixel.
  std::optional<XWindow> Viewable(const std::string& name, bool popupOnly = false) const {
    for (const XWindow& w : x_.ViewableTopLevel(name)) {
      if (!popupOnly || w.width > 1) return w;
    }
    return std::nullopt;
  }

  XvfbSession xvfb_;
  XDisplay x_;
  TempWorkingDirectory folder_;
  std::string run_ = folder_.Path() + "run";
  std::string runtime_ = folder_.Path() + "xdg";
  pid_t pid_ = -1;
};

}  // namespace glimmora::testing
