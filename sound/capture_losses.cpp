/*
 * Counts lost samples in atomics so that Lost may read them on any thread, while the plain lost_
 * and reported_ flags stay on the capture's thread. Overrun and Hole count a loss and say whether
 * it was the first, and Report prints the totals later, once.
 */
#include "sound/capture_losses.h"

#include <utility>

namespace glimmora {

bool CaptureLosses::Overrun() {
  overruns_.fetch_add(1, std::memory_order_relaxed);
  return First();
}

bool CaptureLosses::Hole(std::size_t samples) {
  holes_.fetch_add(1, std::memory_order_relaxed);
  holeSamples_.fetch_add(samples, std::memory_order_relaxed);
  return First();
}

// exchange returns lost_'s old value, so only the first loss yields true.
bool CaptureLosses::First() { return !std::exchange(lost_, true); }

CaptureLosses::Counts CaptureLosses::Lost() const {
  return {overruns_.load(std::memory_order_relaxed), holes_.load(std::memory_order_relaxed),
          holeSamples_.load(std::memory_order_relaxed)};
}

void CaptureLosses::Report(std::FILE* log) {
  if (!lost_ || std::exchange(reported_, true)) return;
  const Counts lost = Lost();
  std::fprintf(log,
               "Glimmora: the sound capture lost samples (%llu overruns, %llu holes of %llu samples): its thread "
               "was kept from reading in time\n",
               static_cast<unsigned long long>(lost.overruns), static_cast<unsigned long long>(lost.holes),
               static_cast<unsigned long long>(lost.holeSamples));
}

}  // namespace glimmora
