// Waiting on a child process the way end-to-end tests do: for its end, or for a condition
// while it still runs. Every wait is bounded; nothing here is a timed assertion.
#pragma once

#include <sys/types.h>

#include <functional>

namespace glimmora::testing {

// The exit code (128 + signal when a signal ended it) once the process has ended, and pid set
// to -1; -1 while it still runs after `seconds` (0: look once).
int WaitExit(pid_t& pid, int seconds);

// Polls `ready` for up to `seconds` while the process runs; false once it has ended.
bool WaitWhileRunning(pid_t pid, const std::function<bool()>& ready, int seconds);

}  // namespace glimmora::testing
