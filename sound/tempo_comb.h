// The beat period of an onset strength envelope: the envelope's autocorrelation over the last
// seconds, less its local mean, read through a bank of comb filters, one per candidate period,
// each adding the autocorrelation at one to four times its period (wider at the higher
// multiples, where a period's small error adds up). A weighting that favours periods near half
// a second (a Rayleigh curve, as in Davies and Plumbley's tracker) settles between a tempo and
// its double or half when the comb hears both about equally.
//
// Tracking: once the tracker follows a period, the comb's choice near it (within a Gaussian
// of an eighth of it) wins unless another period, one the weighting prefers with no regard to
// the current one, stays clearly stronger for several estimates in a row (half as many when it
// is much stronger and its peak stands far out).
//
// One thread at a time; Estimate allocates nothing.
#pragma once

#include <array>

namespace glimmora {

class TempoComb {
 public:
  static constexpr int kFrames = 512;          // onset values the estimate looks at, about 6 s
  static constexpr double kMinPeriod = 28.75;  // frames: about 180 bpm at 86 frames a second
  static constexpr double kMaxPeriod = 92;     // about 56 bpm
  static constexpr int kHarmonics = 4;

  struct Estimate {
    double period = 0;      // frames per beat; 0: no estimate
    float strength = 0;     // the comb's peak against its mean over all periods
    bool tookOver = false;  // a challenger that won several estimates in a row replaced `current`
  };

  // `onsets` holds kFrames values, oldest first. `current` is the period followed now (0:
  // none); a change away from it must win several estimates in a row.
  Estimate Run(const float* onsets, double current);
  void Forget() { challenger_ = 0, wins_ = 0; }
  // The comb's value at `period` against its mean over all periods, for the kFrames values of
  // `onsets`; leaves the tracking alone.
  float Strength(const float* onsets, double period);

 private:
  static constexpr int kMaxLag = static_cast<int>(kMaxPeriod) * kHarmonics + kHarmonics;
  static constexpr double kStep = 0.25;  // the candidate periods' spacing, frames
  static constexpr int kCandidates = static_cast<int>((kMaxPeriod - kMinPeriod) / kStep) + 1;

  float Comb(double period) const;
  // Fills acf_ from the onsets; false when they are all flat.
  bool Correlate(const float* onsets);
  float StrengthOf(double period) const;

  std::array<float, kFrames> detrended_{};
  std::array<float, kMaxLag + 1> acf_{};
  std::array<float, kCandidates> comb_{};
  double challenger_ = 0;
  int wins_ = 0;
};

}  // namespace glimmora
