/*
 * Hands the engine the level and spectrum a test has set, counting each query, and turns synthetic
 * 16-bit samples into the level word and magnitudes the analysis code computes.
 */
#include "tests/doubles/fake_capture.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/fft_analysis.h"

namespace glimmora {

std::uint32_t FakeCapture::Level() {
  ++levelCalls;
  return level;
}

void FakeCapture::Spectrum(std::span<float, kSpectrumBins> out) {
  ++spectrumCalls;
  // With delivering false the out span keeps whatever the caller already had in it.
  if (delivering) std::copy(bins.begin(), bins.end(), out.begin());
}

std::vector<std::int16_t> ToneSamples(double hz, double amplitude) {
  std::vector<std::int16_t> samples(kSpectrumSamples);
  for (std::size_t n = 0; n < samples.size(); ++n) {
    // n / 22050 is the time of sample n in seconds, so a 1000 Hz tone repeats every 22.05 samples.
    samples[n] = static_cast<std::int16_t>(
        std::lround(amplitude * std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(n) / 22050.0)));
  }
  return samples;
}

void FakeCapture::SetSamples(std::span<const std::int16_t> samples) {
  if (samples.size() > kSpectrumSamples) samples = samples.last(kSpectrumSamples);
  std::array<std::int16_t, kSpectrumSamples> window{};
  // A short run is right-aligned, e.g. 100 samples fill the last 100 slots after zeros.
  std::copy(samples.begin(), samples.end(), window.end() - static_cast<std::ptrdiff_t>(samples.size()));
  level = LevelWord(window);
  SpectrumAnalysis analysis;
  analysis.Magnitudes(window, bins);
}

}  // namespace glimmora
