// The sound capture as the engine sees it: once per pass, the level word and then the
// 2048 magnitudes of a 4096-sample FFT of the latest captured sound, on the reference scale
// (docs/analysis.md). A capture that has nothing delivers silence.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <stop_token>

#include "core/clock.h"

namespace glimmora {

constexpr int kSpectrumBins = 2048;

class Capture {
 public:
  virtual ~Capture() = default;
  // Largest |sample| of the latest 20 ms in the low 16 bits and again in the high 16 bits.
  virtual std::uint32_t Level() = 0;
  // Writes the magnitudes of bins 0..2047 into out[0..2047]. Leaves `out` as it was when
  // nothing can be delivered. Must not allocate.
  virtual void Spectrum(std::span<float, kSpectrumBins> out) = 0;
  // The sleep after a silent pass: waits up to `wait` for samples delivered since the latest
  // Level or since the previous wait that ended with samples; true when they came, so the
  // engine can look whether they sound. A stop request ends the wait (false). A capture that
  // is not fed by a live stream has nothing to wait for: it sleeps `wait` by the engine's clock.
  virtual bool WaitForSamples(Clock& clock, std::chrono::steady_clock::duration wait, std::stop_token stop) {
    clock.SleepMs(static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()), stop);
    return false;
  }
};

}  // namespace glimmora
