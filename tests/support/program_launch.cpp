/*
 * Every launcher forks; the child moves into the build folder, sets up the display environment and
 * execs folder/glimmora with no arguments, while the parent gets the pid back at once without
 * waiting. A child that cannot change folder or exec ends with status 127.
 */
#include "tests/support/program_launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace glimmora::testing {
namespace {

pid_t Launch(const std::string& folder, const std::string& display, const std::string& runtimeDirectory,
             const std::vector<std::pair<std::string, std::string>>& environment, bool ownGroup) {
  const std::string program = folder + "/glimmora";
  const pid_t pid = fork();
  // Both sides set the group, as a shell does, so that it exists whichever runs first.
  if (ownGroup && pid >= 0) setpgid(pid == 0 ? 0 : pid, 0);
  if (pid != 0) return pid;
  if (chdir(folder.c_str()) != 0) _exit(127);
  setenv("DISPLAY", display.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtimeDirectory.c_str(), 1);
  // Cleared so that Qt chooses its platform itself; entries in environment are set afterwards and
  // can still set it.
  unsetenv("QT_QPA_PLATFORM");
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

pid_t LaunchProgram(const std::string& folder, const std::string& display, const std::string& runtimeDirectory) {
  return Launch(folder, display, runtimeDirectory, {}, false);
}

pid_t LaunchProgram(const std::string& folder, const std::string& display, const std::string& runtimeDirectory,
                    const std::vector<std::pair<std::string, std::string>>& environment) {
  return Launch(folder, display, runtimeDirectory, environment, false);
}

pid_t LaunchProgramAsGroup(const std::string& folder, const std::string& display, const std::string& runtimeDirectory) {
  return Launch(folder, display, runtimeDirectory, {}, true);
}

pid_t LaunchWaylandProgram(const std::string& folder, const std::string& waylandSocket,
                           const std::string& runtimeDirectory, const std::string& errors) {
  const std::string program = folder + "/glimmora";
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(folder.c_str()) != 0) _exit(127);
  // O_CLOEXEC closes this descriptor at exec while its dup2 copy on stderr stays open; if the file
  // cannot be opened, stderr stays the test's.
  const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (err >= 0) dup2(err, STDERR_FILENO);
  // Removed so that the program sees no X display, only the Wayland socket.
  unsetenv("DISPLAY");
  setenv("WAYLAND_DISPLAY", waylandSocket.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "wayland", 1);
  setenv("XDG_RUNTIME_DIR", runtimeDirectory.c_str(), 1);
  execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace glimmora::testing
