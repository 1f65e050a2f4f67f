// Starting the built program the way a user does, for end-to-end tests and benchmarks.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace glimmora::testing {

// Forks and runs `folder`/glimmora with `folder` as its working directory, on X display
// `display`, with `runtimeDirectory` as XDG_RUNTIME_DIR (the single-instance lock lives
// there) and Qt's own platform choice. Returns the child's pid, -1 when fork fails.
pid_t LaunchProgram(const std::string& folder, const std::string& display, const std::string& runtimeDirectory);
// The same with more environment variables set in the child (name, value).
pid_t LaunchProgram(const std::string& folder, const std::string& display, const std::string& runtimeDirectory,
                    const std::vector<std::pair<std::string, std::string>>& environment);

// The same as a shell starts a job, or `timeout` its command: the program leads a process
// group of its own, so that a kill of that group (`kill -- -pid`) reaches the program and
// whatever stayed in its group, and not the test.
pid_t LaunchProgramAsGroup(const std::string& folder, const std::string& display, const std::string& runtimeDirectory);

// The same on a Wayland session: Qt's Wayland platform on the compositor socket
// `waylandSocket` (an absolute path), no X display, and the program's error stream appended
// to `errors`.
pid_t LaunchWaylandProgram(const std::string& folder, const std::string& waylandSocket,
                           const std::string& runtimeDirectory, const std::string& errors);

}  // namespace glimmora::testing
