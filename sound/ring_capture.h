// A Capture that answers from a SampleRing: the level word and the spectrum of the latest
// samples in the ring, on the reference scale (sound/fft_analysis.h). The real capture feeds
// the ring from the sound server; tests feed it synthetic samples.
//
// The level word and the spectrum that follows it come from the same latest samples, taken
// by Level: a pass sees one moment of the sound, never a level from before a burst with a
// spectrum from within it (a Spectrum without a Level before it takes the latest samples).
// A pass that finds nothing written since the previous one gets the previous answer again,
// and latest samples that are all 0 give 0s without a transform, so silence and passes
// faster than the sound arrives cost no FFT.
//
// A capture made with a staleness limit answers silence while the latest write is older than
// that (a live stream that stalls must not repeat its last sound). Level decides it together
// with the samples it takes: samples that arrive after a stall between a pass's Level and
// its Spectrum are answered by the next pass, in both, never as a sounding spectrum after a
// silent level.
//
// Threads: Level, Spectrum and WaitForSamples on the engine thread only; the ring takes its writes from
// any one other thread.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "sound/capture.h"
#include "sound/fft_analysis.h"
#include "sound/sample_ring.h"

namespace glimmora {

class RingCapture : public Capture {
 public:
  RingCapture() = default;
  explicit RingCapture(std::chrono::steady_clock::duration staleAfter) : staleAfter_(staleAfter) {}

  SampleRing& Ring() { return ring_; }
  const SampleRing& Ring() const { return ring_; }

  std::uint32_t Level() override;
  void Spectrum(std::span<float, kSpectrumBins> out) override;
  // Waits for the ring's next delivery (SampleRing::Delivered) by the steady clock; the
  // engine's clock is not used.
  bool WaitForSamples(Clock& clock, std::chrono::steady_clock::duration wait, std::stop_token stop) override;

 private:
  // The latest samples' level and spectrum, unless nothing was written since the last look.
  void Take();

  SampleRing ring_;
  SpectrumAnalysis analysis_;
  std::chrono::steady_clock::duration staleAfter_ = std::chrono::steady_clock::duration::max();
  // Engine thread only: the latest samples, the last answers with the ring's version and
  // staleness they were computed for, and whether Level took them for the Spectrum that
  // follows.
  std::array<std::int16_t, kSpectrumSamples> latest_{};
  std::array<float, kSpectrumBins> spectrum_{};
  std::uint32_t level_ = 0;
  std::uint64_t version_ = 0;
  bool stale_ = false;
  bool levelTaken_ = false;
  std::uint64_t deliveriesSeen_ = 0;  // the ring's deliveries at the latest Level or wait
};

}  // namespace glimmora
