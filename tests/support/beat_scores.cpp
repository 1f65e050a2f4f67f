/*
 * Compares a tracker's step times with reference beat times. It matches steps to beats one to one
 * for an F-measure, counts steps that fall midway between beats, and measures signed offsets to
 * each beat. It also names tempo ratios and picks nearest-rank percentiles.
 */
#include "tests/support/beat_scores.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace glimmora {

double BeatFMeasure(const std::vector<double>& steps, const std::vector<double>& beats, double from, double tolerance) {
  // Each step can match at most one beat. Beats are taken in order and each takes its nearest
  // unused step, so an earlier beat can take a step that a later beat was closer to.
  std::vector<bool> used(steps.size(), false);
  int truth = 0, matched = 0;
  for (double beat : beats) {
    if (beat < from) continue;
    ++truth;
    int best = -1;
    for (std::size_t i = 0; i < steps.size(); ++i) {
      const double distance = std::abs(steps[i] - beat);
      if (!used[i] && distance <= tolerance && (best < 0 || distance < std::abs(steps[best] - beat)))
        best = static_cast<int>(i);
    }
    if (best < 0) continue;
    used[best] = true;
    ++matched;
  }
  // Steps count from from - tolerance, because a step just before the first scored beat can match
  // that beat and so belongs in precision's denominator.
  const auto counted = std::count_if(steps.begin(), steps.end(), [&](double t) { return t >= from - tolerance; });
  // Returning here also avoids dividing by zero. For example, 8 matches with 10 counted steps and
  // 16 beats give precision 0.8, recall 0.5 and F about 0.615.
  if (matched == 0) return 0;
  const double precision = static_cast<double>(matched) / static_cast<double>(counted);
  const double recall = static_cast<double>(matched) / truth;
  return 2 * precision * recall / (precision + recall);
}

double HalfBeatShare(const std::vector<double>& steps, const std::vector<double>& beats, double from,
                     double tolerance) {
  int counted = 0, half = 0;
  for (double step : steps) {
    if (step < from) continue;
    ++counted;
    for (std::size_t i = 1; i < beats.size(); ++i) {
      // The midpoint of each pair of neighbouring beats is tested; the break counts a step once
      // even if it is near two midpoints.
      if (std::abs(step - (beats[i - 1] + beats[i]) / 2) > tolerance) continue;
      ++half;
      break;
    }
  }
  return counted > 0 ? static_cast<double>(half) / counted : 0;
}

std::vector<double> StepOffsetsMs(const std::vector<double>& steps, const std::vector<double>& beats, double from) {
  std::vector<double> offsets;
  for (std::size_t i = 0; i + 1 < beats.size(); ++i) {
    if (beats[i] < from) continue;
    const double reach = (beats[i + 1] - beats[i]) / 2;
    // Starting at reach keeps only a step strictly closer than half the gap to the next beat. For
    // example, beats at 1.0 and 1.5 give reach 0.25, and a step at 0.9 is kept as -100 ms.
    double nearest = reach;
    for (double step : steps) {
      if (std::abs(step - beats[i]) < std::abs(nearest)) nearest = step - beats[i];
    }
    if (std::abs(nearest) < reach) offsets.push_back(nearest * 1000);
  }
  return offsets;
}

std::string TempoRatioName(double bpm, double referenceBpm) {
  // The negated comparisons also send NaN tempos to "-".
  if (!(bpm > 0) || !(referenceBpm > 0)) return "-";
  static constexpr std::array<std::pair<double, const char*>, 7> kRatios{
      {{1.0, "1"}, {2.0, "2"}, {0.5, "1/2"}, {3.0, "3"}, {1.0 / 3, "1/3"}, {1.5, "3/2"}, {2.0 / 3, "2/3"}}};
  const double ratio = bpm / referenceBpm;
  for (const auto& [value, name] : kRatios)
    if (std::abs(ratio / value - 1) < 0.04) return name;
  return "?";
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  // Uses the nearest-rank index floor(p·n), clamped so that p = 1 gives the largest value. For
  // example, p = 0.5 over 5 values picks index 2, the median.
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

}  // namespace glimmora
