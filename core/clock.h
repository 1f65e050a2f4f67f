// The engine's sleeps: the sleep between passes and the pauses of an effect line go through
// it, so tests can run passes without sleeping and see every wait. The one wait that does not
// is a silent pass's sleep over a capture fed by a live stream (Capture::WaitForSamples): it
// ends when the sound server delivers samples, which happens in real time, so that wait and
// the engine's deadline for it are on the steady clock, also in tests.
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
