#include "app/crash_guardian.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>

namespace glimmora {
namespace {

constexpr char kArmed = 'A';
constexpr char kDisarmed = 'D';
constexpr int kGuardianPipe = 3;  // the read end's descriptor in the guardian
// The terminal's and the session's ending signals reach the guardian too; it outlives them.
constexpr int kIgnoredSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE};

int guardianPipe = -1;  // the writing end in the program; -1 without a guardian

void Tell(char byte) {
  if (guardianPipe < 0) return;
  const int savedErrno = errno;
  ssize_t written;
  do {
    written = write(guardianPipe, &byte, 1);
  } while (written < 0 && errno == EINTR);
  errno = savedErrno;
}

// The guardian's whole life: wait for the program's end, and darken the lamps unless the
// program did so itself.
[[noreturn]] void Guard(int readEnd) {
  prctl(PR_SET_NAME, kCrashGuardianName);
  for (const int signal : kIgnoredSignals) ::signal(signal, SIG_IGN);
  if (readEnd != kGuardianPipe) {
    dup2(readEnd, kGuardianPipe);
    close(readEnd);
  }
  close_range(kGuardianPipe + 1, ~0U, 0);
  bool armed = false;
  bool disarmed = false;
  char bytes[16];
  for (;;) {
    const ssize_t count = read(kGuardianPipe, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (ssize_t i = 0; i < count; ++i) {
      if (bytes[i] == kArmed) armed = true;
      if (bytes[i] == kDisarmed) disarmed = true;
    }
  }
  if (armed && !disarmed) {
    close(kGuardianPipe);
    // The program's own file, also when it has been replaced on disk meanwhile.
    execl("/proc/self/exe", "glimmora", "--lights-off", static_cast<char*>(nullptr));
  }
  _exit(0);
}

}  // namespace

void StartCrashGuardian() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ends[1]);
    Guard(ends[0]);
  }
  close(ends[0]);
  if (pid < 0) {
    close(ends[1]);
    return;
  }
  guardianPipe = ends[1];
}

void ArmCrashGuardian() { Tell(kArmed); }

void DisarmCrashGuardian() { Tell(kDisarmed); }

}  // namespace glimmora
