// Ending the program from outside. SIGTERM, SIGINT and SIGHUP become one call on the main
// thread, through a pipe that the signal handler writes and a socket notifier reads, so no
// shutdown step ever runs inside a signal handler. The first signal also arms the shutdown
// watchdog; later signals change nothing and never interrupt the shutdown under way.
//
// Thread: constructed on the main thread once the toolkit exists; the request runs there.
#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace glimmora {

// A shutdown that has not ended the process this long after the watchdog was armed is cut
// short: the process ends with exit code 1 and a message on stderr.
inline constexpr unsigned kShutdownWatchdogSeconds = 5;

class ExitSignals {
 public:
  // `onRequest` runs once, on the main thread, after the first of the three signals.
  explicit ExitSignals(std::function<void()> onRequest);
  ~ExitSignals();
  ExitSignals(const ExitSignals&) = delete;
  ExitSignals& operator=(const ExitSignals&) = delete;

 private:
  void Read();

  std::function<void()> onRequest_;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool requested_ = false;
};

// Starts the watchdog; only the first call counts. Safe to call inside a signal handler.
void ArmShutdownWatchdog();

}  // namespace glimmora
