/*
 * Both waits poll with WNOHANG, so a test never blocks on a hung child; WaitExit also reaps the
 * child once it has ended.
 */
#include "tests/support/child_wait.h"

#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace glimmora::testing {

int WaitExit(pid_t& pid, int seconds) {
  for (int i = 0;; ++i) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Checked after the poll, so seconds 0 still looks once; 20 polls of 50 ms make one second.
    if (i == seconds * 20) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

bool WaitWhileRunning(pid_t pid, const std::function<bool()>& ready, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (ready()) return true;
    if (waitpid(pid, nullptr, WNOHANG) != 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

}  // namespace glimmora::testing
