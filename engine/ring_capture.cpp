#include "engine/ring_capture.h"

#include <algorithm>

namespace glimmora {

std::uint32_t RingCapture::Level() {
  const SampleRing::Tally tally = ring_.Count();
  if (tally.version != levelVersion_) {
    std::array<std::int16_t, kLevelSamples> latest;
    ring_.Latest(latest);
    level_ = LevelWord(latest);
    levelVersion_ = tally.version;
  }
  return level_;
}

void RingCapture::Spectrum(std::span<float, kSpectrumBins> out) {
  const SampleRing::Tally tally = ring_.Count();
  if (tally.version != spectrumVersion_) {
    if (tally.zeros >= kSpectrumSamples) {
      spectrum_.fill(0.0f);
    } else {
      ring_.Latest(latest_);
      analysis_.Magnitudes(latest_, spectrum_);
    }
    spectrumVersion_ = tally.version;
  }
  std::copy(spectrum_.begin(), spectrum_.end(), out.begin());
}

}  // namespace glimmora
