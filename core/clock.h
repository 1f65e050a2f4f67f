// The engine's only contact with time: the sleep between passes and the pauses of an effect
// line go through it, so tests can run passes without sleeping and see every wait.
#pragma once

#include <stop_token>

namespace glimmora {

class Clock {
 public:
  virtual ~Clock() = default;
  // Sleeps `milliseconds`; a stop request on `stop` ends the sleep at once.
  virtual void SleepMs(int milliseconds, std::stop_token stop) = 0;
};

}  // namespace glimmora
