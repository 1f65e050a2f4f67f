/*
 * Answers the level and spectrum from the latest ring samples, redoing the work only when the
 * ring's version has moved on.
 */
#include "engine/ring_capture.h"

#include <algorithm>
#include <utility>

namespace glimmora {

std::uint32_t RingCapture::Level() {
  Take();
  // The flag lets the Spectrum call that follows reuse this Take, so both answers come from the
  // same samples. A Spectrum without a Level before it takes again.
  levelTaken_ = true;
  return level_;
}

void RingCapture::Spectrum(std::span<float, kSpectrumBins> out) {
  if (!std::exchange(levelTaken_, false)) Take();
  std::copy(spectrum_.begin(), spectrum_.end(), out.begin());
}

void RingCapture::Take() {
  const SampleRing::Tally tally = ring_.Count();
  if (tally.version == version_) return;
  // When there are at least a window's worth of zero samples, the answers are set to 0 and no
  // level or transform is computed.
  if (tally.zeros >= kSpectrumSamples) {
    spectrum_.fill(0.0f);
    level_ = 0;
  } else {
    ring_.Latest(latest_);
    level_ = LevelWord(latest_);
    analysis_.Magnitudes(latest_, spectrum_);
  }
  version_ = tally.version;
}

}  // namespace glimmora
