// A Capture that answers from a SampleRing: the level word and the spectrum of the latest
// samples in the ring, on the reference scale (engine/fft_analysis.h). The real capture feeds
// the ring from the sound server; tests feed it synthetic samples.
//
// A pass that finds nothing written since the previous one gets the previous answer again,
// and latest samples that are all 0 give 0s without a transform, so silence and passes
// faster than the sound arrives cost no FFT.
//
// Threads: Level and Spectrum on the engine thread only; the ring takes its writes from
// any one other thread.
#pragma once

#include <array>
#include <cstdint>

#include "engine/capture.h"
#include "engine/fft_analysis.h"
#include "engine/sample_ring.h"

namespace glimmora {

class RingCapture : public Capture {
 public:
  SampleRing& Ring() { return ring_; }
  const SampleRing& Ring() const { return ring_; }

  std::uint32_t Level() override;
  void Spectrum(std::span<float, kSpectrumBins> out) override;

 private:
  SampleRing ring_;
  SpectrumAnalysis analysis_;
  // Engine thread only: the latest samples, and the last answers with the ring's version
  // they were computed for.
  std::array<std::int16_t, kSpectrumSamples> latest_{};
  std::array<float, kSpectrumBins> spectrum_{};
  std::uint64_t spectrumVersion_ = 0;
  std::uint32_t level_ = 0;
  std::uint64_t levelVersion_ = 0;
};

}  // namespace glimmora
