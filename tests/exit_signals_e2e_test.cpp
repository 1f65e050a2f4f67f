// Ending the program from outside. The real program runs under an Xvfb of the test's own with
// a tray host and a private PulseAudio daemon, from a private run folder whose port library
// is the recording stand-in (it appends every Out32 call to a log file). A 1200 Hz tone
// lights channel 12 in mode 1 with the LPT output on; then SIGTERM, SIGINT or SIGHUP (sent
// twice) ends the program like the tray menu's Exit: exit code 0, the settings and the preset
// written, and the LPT idle values the last writes. A shutdown that hangs is cut short by
// the watchdog with exit code 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/exit_signals.h"
#include "tests/support/child_wait.h"
#include "tests/support/crlf_lines.h"
#include "tests/support/log_lines.h"
#include "tests/support/program_launch.h"
#include "tests/support/pulse_daemon.h"
#include "tests/support/run_folder.h"
#include "tests/support/temp_directory.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using testing::LogLines;
using testing::StopProcess;
using testing::WaitExit;
using testing::XDisplay;
using testing::XvfbSession;

constexpr int kToneChannel = 12;
constexpr double kToneHz = 1200.0;  // band 11, channel 12: bit 0 of the LPT control register
constexpr const char* kTrayIconName = "glimmora";

bool Holds(const std::string& file, const std::string& line) { return testing::HoldsLine(file, line); }

class ExitSignalsEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    daemon_ = new PulseDaemon;
    started_ = daemon_->Start();
    if (started_) daemon_->PointClientsHere();
  }
  static void TearDownTestSuite() {
    delete daemon_;
    daemon_ = nullptr;
  }

  ~ExitSignalsEndToEnd() override { StopProcess(pid_); }

  // A run folder of the shipped files with the recording port library, a mode-1 preset, channel 12's
  // threshold at 0, every other one at 39, and the LPT output on.
  void PrepareRunFolder() {
    ASSERT_TRUE(testing::MakeRunFolder(run_));
    std::filesystem::copy_file(GLIMMORA_BINARY_DIR "/tests/recording_port/libglimmora-port.so",
                               run_ + "/libglimmora-port.so", std::filesystem::copy_options::overwrite_existing);
    WriteFileBytes(run_ + "/Tone.patt", "Level = 10\r\nARU = 1\r\nEFFECT CMU = 1\r\n");
    std::string settings = "Preset = Tone\r\nLPT_LED = 1\r\n";
    for (int k = 1; k <= 18; ++k) {
      settings += "fr" + std::to_string(k) + " = " + (k == kToneChannel ? "0" : "39") + "\r\n";
    }
    WriteFileBytes(run_ + "/setting.dat", settings);
    std::filesystem::create_directory(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    setenv("GLIMMORA_OUT32_LOG", log_.c_str(), 1);
  }

  // Polls `ready` for up to twenty seconds while the program runs.
  bool WaitFor(const std::function<bool()>& ready) { return testing::WaitWhileRunning(pid_, ready, 20); }

  static inline PulseDaemon* daemon_ = nullptr;
  static inline bool started_ = false;
  TempWorkingDirectory folder_;
  std::string run_ = folder_.Path() + "run";
  std::string runtime_ = folder_.Path() + "xdg";
  std::string log_ = folder_.Path() + "out32.log";
  pid_t pid_ = -1;
};

TEST_F(ExitSignalsEndToEnd, EachSignalEndsLikeExitWhileAToneLightsTheLamps) {
  ASSERT_TRUE(started_) << daemon_->Log();
  const struct {
    const char* name;
    int signal;
    int times;
  } cases[] = {{"SIGTERM", SIGTERM, 1}, {"SIGINT", SIGINT, 1}, {"SIGHUP twice", SIGHUP, 2}};
  XvfbSession xvfb(XvfbSession::Options{640, 480, true});
  ASSERT_TRUE(xvfb.Running());
  const XDisplay x(xvfb.Display());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(run_);
    std::filesystem::remove_all(runtime_);
    std::filesystem::remove(log_);
    ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
    pid_ = testing::LaunchProgram(run_, xvfb.Display(), runtime_);
    ASSERT_TRUE(WaitFor([&] { return x.TrayIcons(kTrayIconName).size() == 1; })) << "no tray icon appeared";

    // The engine lights channel 12 on the LPT port: control register 890 with bit 0 clear.
    ASSERT_TRUE(daemon_->PlayTone(kToneHz, 3000, 60));
    ASSERT_TRUE(WaitFor([&] {
      for (const std::string& line : LogLines(log_)) {
        if (line == "890 10") return true;
      }
      return false;
    })) << "the tone never lit channel 12";

    for (int i = 0; i < c.times; ++i) kill(pid_, c.signal);
    EXPECT_EQ(WaitExit(pid_, 20), 0);
    daemon_->StopTone();

    const std::vector<std::string> lines = LogLines(log_);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "888 0");
    EXPECT_EQ(lines.back(), "890 11");
    const std::string setting = ReadFileBytes(run_ + "/setting.dat").value_or("");
    EXPECT_TRUE(Holds(setting, "Invert = 0")) << setting;
    EXPECT_TRUE(Holds(setting, "LPT_LED = 1")) << setting;
    EXPECT_TRUE(Holds(setting, "fr12 = 0")) << setting;
    const std::string preset = ReadFileBytes(run_ + "/Tone.patt").value_or("");
    EXPECT_TRUE(Holds(preset, "EFFECT CMU = 1")) << preset;
    EXPECT_TRUE(Holds(preset, "Bright = 0")) << preset;
    EXPECT_TRUE(x.TrayIcons(kTrayIconName).empty()) << "the tray icon is gone";
  }
}

TEST(ShutdownWatchdog, EndsAHangingShutdownWithExitCodeOne) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ArmShutdownWatchdog();
    for (;;) pause();  // a shutdown that never ends
  }
  EXPECT_EQ(WaitExit(child, 4 * static_cast<int>(kShutdownWatchdogSeconds)), 1);
  if (child > 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
}

}  // namespace
}  // namespace glimmora
