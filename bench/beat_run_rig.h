// The real program run the way a user runs it, for the benchmarks of "Running lights on the
// beat": in the tray (an Xvfb of its own with trayer as the tray host, a run folder of its own
// whose port library is the recording stand-in with the LPT output on and timed, its DMX
// library sending to a private olad) in mode 0 with the shipped calm preset, listening to what
// a private PulseAudio daemon plays (its null sink's monitor). Needs root: the daemons run in
// a network namespace of their own.
//
// Thread: the benchmark's main thread.
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/build_dir.h"
#include "tests/support/child_wait.h"
#include "tests/support/ola_daemon.h"
#include "tests/support/program_launch.h"
#include "tests/support/pulse_daemon.h"
#include "tests/support/run_folder.h"
#include "tests/support/screen.h"
#include "tests/support/temp_directory.h"
#include "tests/support/tray_click.h"
#include "tests/support/x_windows.h"
#include "tests/support/xvfb_session.h"

namespace glimmora {

inline double SteadySeconds(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(t.time_since_epoch()).count();
}

class BeatRunRig {
 public:
  // The calm preset as shipped plays its first effect, the calm wave, at speed 5. `preset`
  // gives other values to its keys (for example "EFFECT SDU", the effect list's item, or
  // "EFFECT FILE"), `files` adds files (name, bytes) to the run folder.
  struct Options {
    std::vector<std::pair<std::string, std::string>> preset;
    std::vector<std::pair<std::string, std::string>> files;
  };
  BeatRunRig() = default;
  explicit BeatRunRig(Options options) : options_(std::move(options)) {}
  BeatRunRig(const BeatRunRig&) = delete;
  BeatRunRig& operator=(const BeatRunRig&) = delete;
  ~BeatRunRig() { testing::StopProcess(pid_); }

  // Starts the daemons and the program and waits for its tray icon. Returns what failed,
  // empty when all runs; the sound server is then the one this process's clients reach.
  std::string Start() {
    if (geteuid() != 0 || !OlaDaemon::EnterPrivateNetwork()) return "needs root for a private network namespace";
    if (!pulse_.Start() || !olad_.Start()) return "PulseAudio or olad did not start";
    pulse_.PointClientsHere();
    xvfb_.emplace(testing::XvfbSession::Options{640, 480, true});
    x_.emplace(xvfb_->Display());
    folder_.emplace();
    const std::string run = folder_->Path() + "run";
    const std::string runtime = folder_->Path() + "xdg";
    portLog_ = folder_->Path() + "out32.log";
    if (!xvfb_->Running() || !testing::MakeRunFolder(run)) return "no Xvfb or run folder";
    std::string preset = ReadFileBytes(run + "/Calm.patt").value_or("");
    for (const auto& [key, value] : options_.preset) {
      const auto at = preset.find(key + " = ");
      if (at != std::string::npos) preset.replace(at, preset.find('\r', at) - at, key + " = " + value);
    }
    WriteFileBytes(run + "/Calm.patt", preset);
    for (const auto& [name, bytes] : options_.files) WriteFileBytes(run + "/" + name, bytes);
    std::filesystem::copy_file(BuildDir() + "tests/recording_port/libglimmora-port.so", run + "/libglimmora-port.so",
                               std::filesystem::copy_options::overwrite_existing);
    std::string settings = "FirstStart = 0\r\nPreset = Calm\r\nLPT_LED = 1\r\n";
    for (int k = 1; k <= 18; ++k) settings += "OUT" + std::to_string(k) + " = " + std::to_string(k) + "\r\n";
    WriteFileBytes(run + "/setting.dat", settings);
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    pid_ = testing::LaunchProgram(run, xvfb_->Display(), runtime,
                                  {{"GLIMMORA_OUT32_LOG", portLog_}, {"GLIMMORA_OUT32_TIMES", "1"}});
    std::optional<testing::XWindow> icon;
    if (!testing::WaitWhileRunning(
            pid_, [&] { return x_->TrayIcons(kTrayIconName).size() == 1; }, 20) ||
        !(icon = testing::SettledTrayIcon(*x_, kTrayIconName)))
      return "no tray icon";
    iconX_ = icon->x + icon->width / 2;
    iconY_ = icon->y + icon->height / 2;
    return "";
  }

  // Chooses "Running lights on the beat" in the tray menu; true when the menu opened. With a
  // file name, saves a screenshot of the open menu there.
  bool ChooseOnTheBeat(const std::string& menuScreenshot = "") {
    x_->Press(iconX_, iconY_, 3);
    const bool open = testing::WaitWhileRunning(
        pid_,
        [&] {
          for (const testing::XWindow& w : x_->ViewableTopLevel(kTrayIconName))
            if (w.width > 1) return true;
          return false;
        },
        10);
    x_->Key(kChooseOnTheBeat);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (!menuScreenshot.empty()) x_->Run("import -window root " + menuScreenshot);
    x_->Key("Return");
    return open;
  }

  // Saves a screenshot with the tray icon's tooltip shown; a tooltip needs the pointer to come
  // onto the icon.
  void SaveTooltip(const std::string& path) {
    x_->Run("xdotool mousemove 10 10");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    x_->Run("xdotool mousemove " + std::to_string(iconX_ - 2) + " " + std::to_string(iconY_ - 2) +
            " sleep 0.2 mousemove " + std::to_string(iconX_) + " " + std::to_string(iconY_));
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    x_->Run("import -window root " + path);
  }

  // The program's CPU time so far (user + system), in seconds.
  double CpuSeconds() const {
    return static_cast<double>(testing::CpuTicks(pid_)) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  // The times at which the port began to show a step line between `from` and `to` (steady
  // clock seconds). The port carries channels 4..15 and shows a line in the pass that steps to
  // it only, so a step is a write whose registers differ from the write before and are not the
  // idle values; a line with all its lamps outside 4..15 shows nothing.
  std::vector<double> PortSteps(double from, double to) const {
    std::ifstream in(portLog_);
    std::string line;
    std::vector<double> steps;
    int data = 0, control = kIdleControl;
    int shownData = 0, shownControl = kIdleControl;
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      int port = 0, value = 0;
      long long ns = 0;
      if (!(fields >> port >> value >> ns)) continue;
      if (port == kDataRegister) {
        data = value;
        continue;
      }
      control = value;
      const double t = static_cast<double>(ns) / 1e9;
      const bool idle = data == 0 && control == kIdleControl;
      if (!idle && (data != shownData || control != shownControl) && t >= from && t < to) steps.push_back(t);
      shownData = data;
      shownControl = control;
    }
    return steps;
  }

  // The port's timed log: register, value, steady clock nanoseconds per line.
  const std::string& PortLog() const { return portLog_; }
  // The working folder before the run's own: where screenshots and logs are kept.
  const std::string& KeptFolder() const { return kept_; }

 private:
  static constexpr int kDataRegister = 888;
  static constexpr int kIdleControl = 11;
  static constexpr const char* kTrayIconName = "glimmora";
  // Restore, Hide, Help, Sound source, then the switch.
  static constexpr const char* kChooseOnTheBeat = "Down Down Down Down Down";

  const Options options_;
  const std::string kept_ = std::filesystem::current_path().string() + "/";
  PulseDaemon pulse_;
  OlaDaemon olad_;
  std::optional<testing::XvfbSession> xvfb_;
  std::optional<testing::XDisplay> x_;
  std::optional<TempWorkingDirectory> folder_;
  std::string portLog_;
  pid_t pid_ = -1;
  int iconX_ = 0, iconY_ = 0;
};

}  // namespace glimmora
