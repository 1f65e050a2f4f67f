/*
 * Sleeps for the requested milliseconds on the monotonic clock, or until a stop request comes.
 */
#include "engine/platform/sleep_clock.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

namespace glimmora {

void SleepClock::SleepMs(int milliseconds, std::stop_token stop) {
  if (milliseconds <= 0) return;
  if (stop.stop_possible()) {
    std::mutex mutex;
    std::condition_variable_any stopped;
    std::unique_lock lock(mutex);
    // The predicate never holds, so the wait ends only when the time runs out or a stop is
    // requested.
    stopped.wait_for(lock, stop, std::chrono::milliseconds(milliseconds), [] { return false; });
    return;
  }
  timespec left{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // clock_nanosleep returns the error number itself; after a signal, left holds the time that
  // remains, so the sleep resumes rather than restarts.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

}  // namespace glimmora
