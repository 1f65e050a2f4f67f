// The real engine clock: sleeps with clock_nanosleep, whose resolution needs no raising, or,
// when the sleep can be stopped, on a condition variable that the stop request wakes.
#pragma once

#include "core/clock.h"

namespace glimmora {

class SleepClock : public Clock {
 public:
  void SleepMs(int milliseconds, std::stop_token stop) override;
};

}  // namespace glimmora
