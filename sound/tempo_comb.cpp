#include "sound/tempo_comb.h"

#include <algorithm>
#include <cmath>

namespace glimmora {
namespace {

// The local mean taken off the envelope spans this many frames either side.
constexpr int kMeanHalfWidth = 8;
// The weighting peaks here, frames per beat (about 120 bpm).
constexpr double kPreferredPeriod = 43.0;
// A period near the current one is weighed by a Gaussian this share of it wide.
constexpr double kTrackWidth = 0.125;
// A challenger must beat the current period's comb by this factor, this many times in a row.
constexpr float kSwitchMargin = 1.15f;
constexpr int kSwitchWins = 10;
// A win by this factor, by a challenger whose peak stands this far above the comb's mean,
// counts twice: a clear new tempo takes over in half the time.
constexpr float kClearMargin = 1.3f;
constexpr float kClearStrength = 3.0f;
// Two periods within this share of each other are the same.
constexpr double kSame = 0.04;

double Rayleigh(double period) {
  constexpr double b2 = kPreferredPeriod * kPreferredPeriod;
  return period / b2 * std::exp(-period * period / (2 * b2));
}

}  // namespace

float TempoComb::Comb(double period) const {
  float sum = 0;
  for (int p = 1; p <= kHarmonics; ++p) {
    const int centre = static_cast<int>(std::lround(p * period));
    float band = 0;
    for (int v = 1 - p; v <= p - 1; ++v) band += acf_[std::clamp(centre + v, 0, kMaxLag)];
    sum += band / static_cast<float>(2 * p - 1);
  }
  return sum;
}

bool TempoComb::Correlate(const float* onsets) {
  // The envelope less its local mean, negative parts dropped: what stands out of its
  // surroundings.
  float running = 0;
  for (int i = 0; i < std::min(kFrames, kMeanHalfWidth + 1); ++i) running += onsets[i];
  for (int i = 0; i < kFrames; ++i) {
    const int add = i + kMeanHalfWidth + 1;
    const int drop = i - kMeanHalfWidth;
    const int count = std::min(kFrames - 1, i + kMeanHalfWidth) - std::max(0, drop) + 1;
    detrended_[i] = std::max(0.0f, onsets[i] - running / static_cast<float>(count));
    if (add < kFrames) running += onsets[add];
    if (drop >= 0) running -= onsets[drop];
  }
  for (int lag = 0; lag <= kMaxLag; ++lag) {
    float sum = 0;
    for (int i = lag; i < kFrames; ++i) sum += detrended_[i] * detrended_[i - lag];
    acf_[lag] = sum / static_cast<float>(kFrames - lag);
  }
  return acf_[0] > 0;
}

float TempoComb::StrengthOf(double period) const {
  float total = 0;
  for (int c = 0; c < kCandidates; ++c) total += comb_[c];
  const float mean = total / kCandidates;
  return mean > 0 ? Comb(period) / mean : 0.0f;
}

float TempoComb::Strength(const float* onsets, double period) {
  if (!Correlate(onsets)) return 0.0f;
  for (int c = 0; c < kCandidates; ++c) comb_[c] = Comb(kMinPeriod + c * kStep);
  return StrengthOf(period);
}

TempoComb::Estimate TempoComb::Run(const float* onsets, double current) {
  if (!Correlate(onsets)) return {};
  double best = 0, tracked = 0;
  float bestScore = 0, trackedScore = 0;
  for (int c = 0; c < kCandidates; ++c) {
    const double period = kMinPeriod + c * kStep;
    comb_[c] = Comb(period);
    const auto weighted = static_cast<float>(comb_[c] * Rayleigh(period));
    if (weighted > bestScore) bestScore = weighted, best = period;
    if (current > 0) {
      const double off = (period - current) / (kTrackWidth * current);
      const auto near = static_cast<float>(comb_[c] * std::exp(-off * off / 2));
      if (near > trackedScore) trackedScore = near, tracked = period;
    }
  }
  if (best <= 0) return {};
  if (current <= 0 || tracked <= 0) {
    Forget();
    return {best, StrengthOf(best)};
  }
  // The free choice takes over when it stays clearly stronger than the tracked one, once
  // both are weighed alike.
  const bool differs = std::abs(best - tracked) > kSame * tracked;
  const auto trackedWeighted = static_cast<float>(Comb(tracked) * Rayleigh(tracked));
  if (differs && bestScore > kSwitchMargin * trackedWeighted) {
    const bool clear = bestScore > kClearMargin * trackedWeighted && StrengthOf(best) >= kClearStrength;
    const int win = clear ? 2 : 1;
    wins_ = challenger_ > 0 && std::abs(best - challenger_) <= kSame * challenger_ ? wins_ + win : win;
    challenger_ = best;
    if (wins_ >= kSwitchWins) {
      Forget();
      return {best, StrengthOf(best), true};
    }
  } else {
    Forget();
  }
  return {tracked, StrengthOf(tracked)};
}

}  // namespace glimmora
