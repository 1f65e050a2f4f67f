/*
 * Runs a headless weston with pixman rendering in a network namespace of its own. Its runtime
 * directory, log and screenshots live in a fresh /tmp directory. The constructor waits for the
 * socket. TakeScreenshot runs weston-screenshooter in a cleared folder, copies the result onto the
 * requested PNG and reads it back through a PPM with ReadPpm.
 */
#include "tests/support/weston_session.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/shell_command.h"
#include "tests/support/temp_directory.h"
#include "tests/support/xvfb_session.h"

namespace glimmora::testing {

WestonSession::WestonSession(int width, int height) {
  char pattern[] = "/tmp/glimmora-weston-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return;
  dir_ = pattern;  // mkdtemp makes it 0700, as a runtime directory must be
  const std::string command =
      "ip link set lo up && exec weston --backend=headless-backend.so --use-pixman --debug "
      "--idle-time=0 --socket=wayland-test --width=" +
      std::to_string(width) + " --height=" + std::to_string(height) + " >" + ShellQuote(dir_ + "/weston.log") + " 2>&1";
  pid_ = fork();
  // The child points XDG_RUNTIME_DIR at the new directory and drops WAYLAND_DISPLAY and DISPLAY,
  // so weston and its children do not inherit the test's own displays.
  if (pid_ == 0) {
    setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    // unshare execs sh and sh execs weston, so pid_ ends up as weston's own pid.
    execlp("unshare", "unshare", "-n", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The socket exists once weston listens; its shell is up a moment later.
  for (int i = 0; i < 100 && !std::filesystem::exists(Socket()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Without a socket the compositor is stopped, so a failed start leaves nothing running.
  if (!std::filesystem::exists(Socket())) StopProcess(pid_);
}

WestonSession::~WestonSession() {
  StopProcess(pid_);
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

// weston-screenshooter writes wayland-screenshot-<time>.png into its working directory.
bool WestonSession::TakeScreenshot(const std::string& png, Screen& screen) const {
  const std::string shots = dir_ + "/shots";
  std::error_code ignored;
  // Clearing the folder first means only this run's screenshot is found, since its name cannot be
  // predicted.
  std::filesystem::remove_all(shots, ignored);
  std::filesystem::create_directory(shots, ignored);
  // timeout 20 bounds a screenshooter that never gets a frame. Any nonzero exit, timeout's
  // included, makes the call false.
  const ShellResult shot = RunShell("cd " + ShellQuote(shots) + " && XDG_RUNTIME_DIR=" + ShellQuote(dir_) +
                                    " WAYLAND_DISPLAY=" + ShellQuote(Socket()) + " timeout 20 weston-screenshooter");
  if (shot.exitCode != 0) return false;
  // Every file in the cleared folder is copied over `png`. A failed copy is not checked here.
  for (const auto& entry : std::filesystem::directory_iterator(shots, ignored)) {
    std::filesystem::copy_file(entry.path(), png, std::filesystem::copy_options::overwrite_existing, ignored);
  }
  const std::string ppm = png + ".ppm";
  // The PPM is written beside the PNG and removed once read.
  if (RunShell("convert " + ShellQuote(png) + " " + ShellQuote(ppm)).exitCode != 0) return false;
  const bool read = ReadPpm(ppm, screen);
  std::remove(ppm.c_str());
  return read;
}

std::string WestonSession::Log() const { return ReadFileBytes(dir_ + "/weston.log").value_or(""); }

}  // namespace glimmora::testing
