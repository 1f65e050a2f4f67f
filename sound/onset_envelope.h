// The onset strength of the captured sound, one value per hop: the spectrum of the latest
// kWindowSamples samples (aubio's phase vocoder, Hann window) summed into bands spaced evenly
// on a mel-like scale, each band's magnitude compressed by a logarithm, and the rises of the
// bands from the hop before added up (spectral flux). A drum hit, a plucked note or a chord
// change rises in many bands at once; a held note or a swelling pad hardly at all.
//
// One thread at a time. aubio's objects are made in the constructor; Run allocates nothing.
#pragma once

#include <array>
#include <memory>

namespace glimmora {

class OnsetEnvelope {
 public:
  static constexpr int kSampleRate = 22050;
  static constexpr int kHopSamples = 256;  // about 11.6 ms
  static constexpr int kWindowSamples = 1024;
  static constexpr int kBands = 32;

  OnsetEnvelope();
  ~OnsetEnvelope();
  OnsetEnvelope(const OnsetEnvelope&) = delete;
  OnsetEnvelope& operator=(const OnsetEnvelope&) = delete;

  struct Onset {
    float whole = 0;  // over all bands
    float low = 0;    // over the bands below 200 Hz alone, where a kick drum is heard
  };
  // One hop of kHopSamples samples scaled to [-1, 1]; returns its onset strength (0 or more).
  Onset Run(const float* samples);

 private:
  struct Aubio;
  std::unique_ptr<Aubio> aubio_;
  std::array<int, kBands + 1> edges_{};  // the first bin of each band, and the end
  std::array<bool, kBands> low_{};       // the band lies below 200 Hz
  std::array<float, kBands> previous_{};
};

}  // namespace glimmora
