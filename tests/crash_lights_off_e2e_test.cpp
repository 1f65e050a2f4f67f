// Lamps dark after a crash. The real program runs under an Xvfb of the test's own with a tray
// host, a private PulseAudio daemon and a private olad (in a network namespace with only
// loopback), started as a shell starts a job (leading a process group of its own), from a run
// folder whose port library is the recording stand-in (claiming the port exclusively, as the
// real one does) and in front of the stand-in USB controller; a 150 Hz tone lights channel 6
// on the USB controller, the parallel port and DMX. For each way to die (a fault, an abort,
// SIGKILL as the out-of-memory killer sends it, SIGKILL to the whole process group as
// `timeout -s KILL` or `kill -9 %1` send it) every output ends with its all-off values, the
// USB controller's exactly once: USB 0, 64, 128; LPT 888 0, 890 11; DMX channels 1..19 at 0.
// The time from the signal until every output was dark is recorded as a property of the test,
// not asserted. A clean end through SIGTERM switches the outputs off once, and nothing writes
// to them after the program has gone; it ends with exit code 0 also when the guardian was
// killed before. A program started while `glimmora --lights-off` holds the parallel port
// waits for it and drives the port.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_wait.h"
#include "tests/support/log_lines.h"
#include "tests/support/ola_daemon.h"
#include "tests/support/program_launch.h"
#include "tests/support/pulse_daemon.h"
#include "tests/support/run_folder.h"
#include "tests/support/temp_directory.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::LogLines;
using testing::StopProcess;
using testing::WaitExit;
using testing::XDisplay;
using testing::XvfbSession;

constexpr double kToneHz = 150.0;  // band 5: channel 6, DMX channel 6
constexpr int kLitDmxChannel = 6;
constexpr int kDmxChannels = 19;
constexpr const char* kTrayIconName = "glimmora";

bool EndsWith(const std::vector<std::string>& lines, const std::vector<std::string>& tail) {
  return lines.size() >= tail.size() && std::equal(tail.begin(), tail.end(), lines.end() - tail.size());
}

// How often the USB controller's all-off reports 0, 64, 128 follow one another in `lines`
// from line `from` on.
int AllOffTriples(const std::vector<std::string>& lines, std::size_t from) {
  int count = 0;
  for (std::size_t i = from; i + 2 < lines.size(); ++i) {
    if (lines[i] == "0" && lines[i + 1] == "64" && lines[i + 2] == "128") ++count;
  }
  return count;
}

// The state letter of process `pid` as /proc shows it ('Z' a zombie), its parent and its
// name; state 0 when there is no such process.
struct ProcessInfo {
  char state = 0;
  pid_t parent = -1;
  std::string name;
};
ProcessInfo InfoOf(pid_t pid) {
  const std::string stat = ReadFileBytes("/proc/" + std::to_string(pid) + "/stat").value_or("");
  const std::size_t open = stat.find('(');
  const std::size_t close = stat.rfind(')');
  ProcessInfo info;
  if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size()) return info;
  info.name = stat.substr(open + 1, close - open - 1);
  info.state = stat[close + 2];
  info.parent = static_cast<pid_t>(std::atoi(stat.c_str() + close + 4));
  return info;
}

// The program's guardian: its child named glimmora-guard; -1 when it has none.
pid_t GuardianOf(pid_t program) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::atoi(name.c_str()));
    const ProcessInfo info = InfoOf(pid);
    if (info.parent == program && info.name == "glimmora-guard") return pid;
  }
  return -1;
}

// True while a process (the program, its guardian or a lights-off run) has `folder` as its
// working directory.
bool AnyProcessIn(const std::string& folder) {
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(folder);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::read_symlink(entry.path() / "cwd", error);
    if (!error && cwd == wanted) return true;
  }
  return false;
}

bool PollFor(const std::function<bool()>& ready, std::chrono::seconds limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (!ready()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class CrashLightsOffEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (geteuid() != 0 || !OlaDaemon::EnterPrivateNetwork()) return;
    // A fault must end the process at once, not after writing a core file.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    pulse_ = new PulseDaemon;
    olad_ = new OlaDaemon;
    ready_ = pulse_->Start() && olad_->Start();
    if (ready_) pulse_->PointClientsHere();
  }
  static void TearDownTestSuite() {
    delete pulse_;
    delete olad_;
    pulse_ = nullptr;
    olad_ = nullptr;
  }

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root for a private network namespace";
    ASSERT_TRUE(ready_) << "PulseAudio or olad did not start";
  }

  ~CrashLightsOffEndToEnd() override {
    StopProcess(pid_);
    if (pulse_ != nullptr) pulse_->StopTone();
    PollFor([&] { return !AnyProcessIn(run_); }, 10s);
  }

  // A run folder of the shipped files with the recording port library, the stand-in USB
  // controller plugged in, a mode-1 preset, every threshold at 0, pin p driving channel p and
  // the LPT output on.
  void PrepareRunFolder() {
    ASSERT_TRUE(testing::MakeRunFolder(run_));
    std::filesystem::copy_file(GLIMMORA_BINARY_DIR "/tests/recording_port/libglimmora-port.so",
                               run_ + "/libglimmora-port.so", std::filesystem::copy_options::overwrite_existing);
    WriteFileBytes(run_ + "/Tone.patt", "Level = 10\r\nARU = 1\r\nEFFECT CMU = 1\r\n");
    std::string settings = "Preset = Tone\r\nLPT_LED = 1\r\nVID = 5824\r\nPID = 1503\r\n";
    for (int k = 1; k <= 18; ++k) {
      settings += "fr" + std::to_string(k) + " = 0\r\nOUT" + std::to_string(k) + " = " + std::to_string(k) + "\r\n";
    }
    WriteFileBytes(run_ + "/setting.dat", settings);
    WriteFileBytes(plug_, "");
    std::filesystem::create_directory(runtime_);
    std::filesystem::permissions(runtime_, std::filesystem::perms::owner_all);
    setenv("GLIMMORA_OUT32_LOG", lptLog_.c_str(), 1);
    setenv("GLIMMORA_OUT32_CLAIM", portClaim_.c_str(), 1);
    setenv("GLIMMORA_HID_LOG", usbLog_.c_str(), 1);
    setenv("GLIMMORA_HID_PLUG", plug_.c_str(), 1);
    setenv("LD_LIBRARY_PATH", GLIMMORA_BINARY_DIR "/tests/stand_in_hid", 1);
  }

  // Starts the program and waits until the tone lights every output.
  void StartLit(const XvfbSession& xvfb, const XDisplay& x) {
    pid_ = testing::LaunchProgramAsGroup(run_, xvfb.Display(), runtime_);
    unsetenv("LD_LIBRARY_PATH");
    ASSERT_TRUE(testing::WaitWhileRunning(
        pid_, [&] { return x.TrayIcons(kTrayIconName).size() == 1; }, 20))
        << "no tray icon appeared";
    ASSERT_TRUE(pulse_->PlayTone(kToneHz, 8000, 120));
    ASSERT_TRUE(testing::WaitWhileRunning(
        pid_, [&] { return UsbLit() && LptLit() && DmxLit(); }, 20))
        << "the tone did not light every output: usb " << UsbLit() << " lpt " << LptLit() << " dmx " << DmxLit();
  }

  bool UsbLit() const {
    for (const std::string& line : LogLines(usbLog_)) {
      const int byte = std::atoi(line.c_str());
      if (byte < 192 && byte != 0 && byte != 64 && byte != 128) return true;
    }
    return false;
  }
  bool LptLit() const {
    for (const std::string& line : LogLines(lptLog_)) {
      if (line != "888 0" && line != "890 11") return true;
    }
    return false;
  }
  static bool DmxLit() {
    const std::vector<std::uint8_t> slots = OlaDaemon::FetchDmx(1, kDmxChannels);
    return slots.size() == kDmxChannels && slots[kLitDmxChannel - 1] > 0;
  }

  bool UsbDark() const { return EndsWith(LogLines(usbLog_), {"0", "64", "128"}); }
  bool LptDark() const { return EndsWith(LogLines(lptLog_), {"888 0", "890 11"}); }
  static bool DmxDark() { return OlaDaemon::FetchDmx(1, kDmxChannels) == std::vector<std::uint8_t>(kDmxChannels, 0); }
  bool AllDark() const { return UsbDark() && LptDark() && DmxDark(); }

  static inline PulseDaemon* pulse_ = nullptr;
  static inline OlaDaemon* olad_ = nullptr;
  static inline bool ready_ = false;
  TempWorkingDirectory folder_;
  std::string run_ = folder_.Path() + "run";
  std::string runtime_ = folder_.Path() + "xdg";
  std::string lptLog_ = folder_.Path() + "out32.log";
  std::string usbLog_ = folder_.Path() + "usb.log";
  std::string plug_ = folder_.Path() + "usb.plugged";
  std::string portClaim_ = folder_.Path() + "port.claim";
  pid_t pid_ = -1;
};

TEST_F(CrashLightsOffEndToEnd, EveryWayToDieLeavesEveryOutputDark) {
  const struct {
    const char* name;
    int signal;
    bool wholeGroup;
  } cases[] = {{"SIGSEGV", SIGSEGV, false},
               {"SIGABRT", SIGABRT, false},
               {"SIGKILL", SIGKILL, false},
               {"SIGKILL_to_the_group", SIGKILL, true}};
  XvfbSession xvfb(XvfbSession::Options{640, 480, true});
  ASSERT_TRUE(xvfb.Running());
  const XDisplay x(xvfb.Display());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PollFor([&] { return !AnyProcessIn(run_); }, 10s)) << "a process of the last case is left";
    std::filesystem::remove_all(run_);
    std::filesystem::remove_all(runtime_);
    std::filesystem::remove(lptLog_);
    std::filesystem::remove(usbLog_);
    ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
    ASSERT_NO_FATAL_FAILURE(StartLit(xvfb, x));
    const std::string settingsBefore = ReadFileBytes(run_ + "/setting.dat").value_or("");

    const std::size_t usbBefore = LogLines(usbLog_).size();
    const Clock::time_point killed = Clock::now();
    kill(c.wholeGroup ? -pid_ : pid_, c.signal);
    // Under a sanitizer its own handler ends a fault or an abort, with an exit code of its own.
    const int code = WaitExit(pid_, 20);
    EXPECT_TRUE(code == 128 + c.signal || (c.signal != SIGKILL && code > 0)) << code;
    EXPECT_TRUE(PollFor([&] { return AllDark(); }, 10s))
        << "usb " << UsbDark() << " lpt " << LptDark() << " dmx " << DmxDark();
    const auto darkMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed).count();
    RecordProperty(std::string(c.name) + "_dark_ms", static_cast<int>(darkMs));
    std::printf("%s: every output dark %lld ms after the signal\n", c.name, static_cast<long long>(darkMs));
    // The lights-off run ends by itself and writes no settings.
    EXPECT_TRUE(PollFor([&] { return !AnyProcessIn(run_); }, 10s)) << "the guardian or lights-off did not end";
    EXPECT_EQ(AllOffTriples(LogLines(usbLog_), usbBefore), 1);
    EXPECT_EQ(ReadFileBytes(run_ + "/setting.dat").value_or(""), settingsBefore);
    pulse_->StopTone();
  }
}

TEST_F(CrashLightsOffEndToEnd, ACleanEndSwitchesOffOnceAndNothingWritesAfterIt) {
  XvfbSession xvfb(XvfbSession::Options{640, 480, true});
  ASSERT_TRUE(xvfb.Running());
  const XDisplay x(xvfb.Display());
  ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
  ASSERT_NO_FATAL_FAILURE(StartLit(xvfb, x));
  const std::size_t usbBefore = LogLines(usbLog_).size();
  kill(pid_, SIGTERM);
  EXPECT_EQ(WaitExit(pid_, 20), 0);
  EXPECT_TRUE(AllDark()) << "usb " << UsbDark() << " lpt " << LptDark() << " dmx " << DmxDark();
  const std::string usbAtExit = ReadFileBytes(usbLog_).value_or("");
  const std::string lptAtExit = ReadFileBytes(lptLog_).value_or("");
  // The guardian ends once the program has gone, without a lights-off run behind it.
  ASSERT_TRUE(PollFor([&] { return !AnyProcessIn(run_); }, 10s)) << "the guardian did not end";
  EXPECT_EQ(ReadFileBytes(usbLog_).value_or(""), usbAtExit);
  EXPECT_EQ(ReadFileBytes(lptLog_).value_or(""), lptAtExit);
  EXPECT_EQ(AllOffTriples(LogLines(usbLog_), usbBefore), 1);
}

TEST_F(CrashLightsOffEndToEnd, AnEndAfterTheGuardianWasKilledIsStillCleanWithExitCodeZero) {
  XvfbSession xvfb(XvfbSession::Options{640, 480, true});
  ASSERT_TRUE(xvfb.Running());
  const XDisplay x(xvfb.Display());
  ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
  ASSERT_NO_FATAL_FAILURE(StartLit(xvfb, x));
  const pid_t guardian = GuardianOf(pid_);
  ASSERT_GT(guardian, 0) << "the program has no glimmora-guard child";
  kill(guardian, SIGKILL);
  // Its socket is closed once it is a zombie (the program never reaps it) or gone.
  ASSERT_TRUE(PollFor([&] { return InfoOf(guardian).state == 'Z' || InfoOf(guardian).state == 0; }, 10s));
  kill(pid_, SIGTERM);
  EXPECT_EQ(WaitExit(pid_, 20), 0);
  EXPECT_TRUE(AllDark()) << "usb " << UsbDark() << " lpt " << LptDark() << " dmx " << DmxDark();
}

TEST_F(CrashLightsOffEndToEnd, AProgramStartedWhileLightsOffHoldsThePortWaitsAndDrivesIt) {
  XvfbSession xvfb(XvfbSession::Options{640, 480, true});
  ASSERT_TRUE(xvfb.Running());
  const XDisplay x(xvfb.Display());
  ASSERT_NO_FATAL_FAILURE(PrepareRunFolder());
  // A lights-off run on a slow port: a second for each write, so it holds the port for about
  // two seconds after its first write shows in the log.
  pid_t lightsOff = fork();
  if (lightsOff == 0) {
    if (chdir(run_.c_str()) != 0) _exit(127);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    setenv("GLIMMORA_OUT32_DELAY_MS", "1000", 1);
    unsetenv("DISPLAY");
    execl((run_ + "/glimmora").c_str(), "glimmora", "--lights-off", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(lightsOff, 0);
  EXPECT_TRUE(PollFor([&] { return !LogLines(lptLog_).empty(); }, 10s)) << "lights-off never wrote to the port";
  // Started now, the program must still get the port: the tone lights the LPT output too.
  EXPECT_NO_FATAL_FAILURE(StartLit(xvfb, x));
  EXPECT_EQ(WaitExit(lightsOff, 10), 0);
}

TEST(LightsOffOption, WithNoDeviceOrSettingsItEndsWithZeroAndWritesNothing) {
  TempWorkingDirectory folder;
  const std::string run = folder.Path() + "run";
  ASSERT_TRUE(testing::MakeRunFolder(run));
  std::filesystem::remove(run + "/setting.dat");
  const std::string command = "cd '" + run + "' && DISPLAY= ./glimmora --lights-off";
  EXPECT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(run + "/setting.dat"));
}

}  // namespace
}  // namespace glimmora
