#include "app/crash_guardian.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace glimmora {
namespace {

constexpr char kArmed = 'A';
constexpr char kDisarmed = 'D';
constexpr int kGuardianSocket = 3;  // the guardian's end of the socket pair
// Ending signals sent to all of the user's processes (a session's end, kill -1) reach the guardian
// too; it outlives them and ends once the program has gone.
constexpr int kIgnoredSignals[] = {SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGPIPE};

int guardianSocket = -1;  // the program's end; -1 without a guardian

// A guardian that has died makes the send fail with EPIPE, never raise SIGPIPE.
void Tell(char byte) {
  if (guardianSocket < 0) return;
  const int savedErrno = errno;
  ssize_t written;
  do {
    written = send(guardianSocket, &byte, 1, MSG_NOSIGNAL);
  } while (written < 0 && errno == EINTR);
  errno = savedErrno;
}

// The guardian's whole life: wait for the program's end, and darken the lamps unless the
// program did so itself.
[[noreturn]] void Guard(int readEnd) {
  prctl(PR_SET_NAME, kCrashGuardianName);
  // A session and process group of its own: a kill aimed at the program's group (a shell's
  // job, timeout, a desktop ending the app) does not reach the guardian.
  setsid();
  for (const int signal : kIgnoredSignals) ::signal(signal, SIG_IGN);
  if (readEnd != kGuardianSocket) {
    dup2(readEnd, kGuardianSocket);
    close(readEnd);
  }
  close_range(kGuardianSocket + 1, ~0U, 0);
  bool armed = false;
  bool disarmed = false;
  char bytes[16];
  for (;;) {
    const ssize_t count = read(kGuardianSocket, bytes, sizeof bytes);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (ssize_t i = 0; i < count; ++i) {
      if (bytes[i] == kArmed) armed = true;
      if (bytes[i] == kDisarmed) disarmed = true;
    }
  }
  if (armed && !disarmed) {
    close(kGuardianSocket);
    // The program's own file, also when it has been replaced on disk meanwhile.
    execl("/proc/self/exe", "glimmora", "--lights-off", static_cast<char*>(nullptr));
  }
  _exit(0);
}

}  // namespace

void StartCrashGuardian() {
  // A socket pair rather than a pipe: only a socket send can refuse to raise SIGPIPE.
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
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
  guardianSocket = ends[1];
}

void ArmCrashGuardian() { Tell(kArmed); }

void DisarmCrashGuardian() { Tell(kDisarmed); }

}  // namespace glimmora
