/*
 * Turns the ring's latest samples into a level word and a spectrum, and computes them again only
 * when the ring's version or staleness has changed. Level also notes the deliveries seen, so that
 * WaitForSamples waits for the next one.
 */
#include "sound/ring_capture.h"

#include <algorithm>
#include <utility>

namespace glimmora {

std::uint32_t RingCapture::Level() {
  deliveriesSeen_ = ring_.Deliveries();
  Take();
  levelTaken_ = true;
  return level_;
}

void RingCapture::Spectrum(std::span<float, kSpectrumBins> out) {
  // Spectrum reuses what the Level before it took; a second Spectrum in a row takes the latest
  // samples itself.
  if (!std::exchange(levelTaken_, false)) Take();
  std::copy(spectrum_.begin(), spectrum_.end(), out.begin());
}

bool RingCapture::WaitForSamples(Clock&, std::chrono::steady_clock::duration wait, std::stop_token stop) {
  const std::uint64_t seen = std::exchange(
      deliveriesSeen_, ring_.WaitForDelivery(deliveriesSeen_, std::chrono::steady_clock::now() + wait, stop));
  return deliveriesSeen_ > seen && !stop.stop_requested();
}

void RingCapture::Take() {
  const SampleRing::Tally tally = ring_.Count();
  bool stale = false;
  if (staleAfter_ != std::chrono::steady_clock::duration::max()) {
    const std::int64_t now = std::chrono::steady_clock::now().time_since_epoch().count();
    stale = now - tally.written > staleAfter_.count();
  }
  if (tally.version == version_ && stale == stale_) return;
  // A cleared ring, or a trailing run of at least kSpectrumSamples zeros, gives 0s without a
  // transform.
  if (stale || tally.zeros >= kSpectrumSamples) {
    spectrum_.fill(0.0f);
    level_ = 0;
  } else {
    ring_.Latest(latest_);
    level_ = LevelWord(latest_);
    analysis_.Magnitudes(latest_, spectrum_);
  }
  version_ = tally.version;
  stale_ = stale;
}

}  // namespace glimmora
