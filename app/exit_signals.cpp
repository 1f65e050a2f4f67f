/*
 * Turns SIGTERM, SIGINT and SIGHUP into one call of a callback on the Qt thread through a
 * self-pipe. The handler only arms a watchdog alarm and writes the signal's number as one byte
 * into a non-blocking pipe. A QSocketNotifier on the read end then runs Read in the event loop.
 * Read drains the pipe and runs the callback on the first request only. If the shutdown is still
 * running kShutdownWatchdogSeconds after the first arming, the watchdog ends the process with exit
 * code 1.
 */
#include "app/exit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace glimmora {
namespace {

constexpr int kExitSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The pipe lives as long as the process: a signal may arrive at any moment.
int signalPipe[2] = {-1, -1};
std::atomic<bool> watchdogArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "used inside a signal handler");

void OnWatchdog(int) {
  static constexpr char kMessage[] = "glimmora: the shutdown did not finish in time; ending now\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(1);
}

void OnExitSignal(int signal) {
  const int savedErrno = errno;
  ArmShutdownWatchdog();
  const char byte = static_cast<char>(signal);
  [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
  errno = savedErrno;
}

void Install(int signal, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

void ArmShutdownWatchdog() {
  // The exchange makes arming happen once, so later signals never restart the alarm.
  if (watchdogArmed.exchange(true)) return;
  Install(SIGALRM, OnWatchdog);
  alarm(kShutdownWatchdogSeconds);
}

ExitSignals::ExitSignals(std::function<void()> onRequest) : onRequest_(std::move(onRequest)) {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Read(); });
  for (const int signal : kExitSignals) Install(signal, OnExitSignal);
}

ExitSignals::~ExitSignals() {
  for (const int signal : kExitSignals) Install(signal, SIG_DFL);
}

void ExitSignals::Read() {
  char bytes[16];
  while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
  }
  if (requested_) return;
  requested_ = true;
  onRequest_();
}

}  // namespace glimmora
