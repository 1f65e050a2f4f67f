// Accuracy and cost of the beat tracker on generated drum tracks with known beat times
// (tests/support/beat_tracks.h):
//  - BM_BeatAccuracyTable/lead_ms:N: every track of the table fed in 10 ms fragments, as the
//    capture delivers them, to a tracker that reports beats N ms ahead of their grid points
//    (0: when counted; the other one is the tracker's own lead), printing per track the
//    F-measure of the beats the engine would step on, scored on their grid times (within
//    +-70 ms of a true beat, from 5 s on), the BPM error 5 s after the start and 5 s after a
//    tempo change, a half- or double-tempo lock at the end, and the modelled time from the
//    true beat to the step at the outputs, signed (negative: before the beat), median and
//    95th percentile. The model: the report is taken at the end of the fragment that holds
//    it plus a wait spread over the engine's 5 ms pass cadence in mode 0; there the step
//    line starts, DMX lights channel k 4(k - 1) ms later ("dmx1" channel 1, "dmx mid" the
//    mean of the 18 channels) and the parallel port and USB show the whole line after it
//    ("lpt"). The capture's own latency is not in it;
//  - BM_BeatTrackerFeed: the tracker's CPU time for one second of sound; its share of a core
//    is that time divided by one second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "core/control_ids.h"
#include "engine/engine_loop.h"
#include "sound/beat_tracker.h"
#include "tests/support/beat_tracks.h"

namespace glimmora {
namespace {

constexpr double kRate = BeatTrack::kSampleRate;
constexpr int kFragmentSamples = 220;  // 10 ms, the capture's fragment
constexpr double kTolerance = 0.070;
constexpr double kSettleSeconds = 5.0;
constexpr double kPassMs = 5.0;
constexpr double kLineMs = static_cast<double>(kChannelCount) * Engine::kChannelPauseMs;
constexpr double kLineMiddleMs = (kChannelCount - 1) * Engine::kChannelPauseMs / 2.0;

struct TrackResult {
  double fMeasure = 0;
  double bpmErrorAtStart = 0;  // percent, 5 s after the start
  double bpmErrorAfterChange = -1;
  const char* octave = "";
  double confidentShare = 0;         // of the time after 5 s
  double onBeatShare = 0;            // mean, after 5 s
  std::vector<double> lineStartsMs;  // true beat to the step line's start, per matched beat
};

double TrueBpmAt(const TrackRecipe& recipe, double t) {
  return recipe.bpmAfterChange > 0 && t >= recipe.changeAtSeconds ? recipe.bpmAfterChange : recipe.bpm;
}

TrackResult Run(const TrackRecipe& recipe, const BeatTrack& track, double leadSeconds) {
  BeatTracker tracker(leadSeconds);
  TrackResult result;
  std::vector<double> stepped;  // seconds at which the engine would see each beat
  std::vector<double> grid;     // the grid time of each of those beats
  std::vector<float> lateBpm;   // the last 10 s
  int confident = 0;
  int fragmentsAfterSettle = 0;
  const std::span<const std::int16_t> all(track.samples);
  for (std::size_t at = 0; at + kFragmentSamples <= all.size(); at += kFragmentSamples) {
    tracker.Feed(all.subspan(at, kFragmentSamples));
    const double now = (at + kFragmentSamples) / kRate;
    const BeatReading reading = tracker.Take();
    if (reading.beat && reading.tempo.confident) {
      stepped.push_back(now);
      grid.push_back(tracker.ReportedBeatSeconds());
    }
    const auto crossed = [&](double t) { return now >= t && now - kFragmentSamples / kRate < t; };
    const auto error = [&](double t) {
      return 100.0 * std::abs(reading.tempo.bpm - TrueBpmAt(recipe, t)) / TrueBpmAt(recipe, t);
    };
    if (crossed(kSettleSeconds)) result.bpmErrorAtStart = error(kSettleSeconds);
    if (recipe.bpmAfterChange > 0 && crossed(recipe.changeAtSeconds + kSettleSeconds))
      result.bpmErrorAfterChange = error(recipe.changeAtSeconds + kSettleSeconds);
    if (now >= kSettleSeconds) {
      ++fragmentsAfterSettle;
      if (reading.tempo.confident) ++confident;
      result.onBeatShare += tracker.OnBeatShare();
    }
    if (now >= recipe.seconds - 10) lateBpm.push_back(reading.tempo.bpm);
  }
  result.confidentShare = fragmentsAfterSettle > 0 ? static_cast<double>(confident) / fragmentsAfterSettle : 0;
  result.onBeatShare = fragmentsAfterSettle > 0 ? result.onBeatShare / fragmentsAfterSettle : 0;

  // Matching: each true beat from 5 s on takes the unmatched step whose grid time is nearest,
  // within tolerance.
  std::vector<bool> used(grid.size(), false);
  int truth = 0;
  int matched = 0;
  int phase = 0;
  for (double beat : track.beats) {
    if (beat < kSettleSeconds) continue;
    ++truth;
    int best = -1;
    for (std::size_t i = 0; i < grid.size(); ++i) {
      if (used[i] || std::abs(grid[i] - beat) > kTolerance) continue;
      if (best < 0 || std::abs(grid[i] - beat) < std::abs(grid[best] - beat)) best = static_cast<int>(i);
    }
    if (best < 0) continue;
    used[best] = true;
    ++matched;
    // The engine polls every 5 ms: spread the wait evenly over the pass.
    const double wait = kPassMs * ((phase++ * 7) % 10) / 10.0;
    result.lineStartsMs.push_back((stepped[best] - beat) * 1000 + wait);
  }
  const auto steps = std::count_if(grid.begin(), grid.end(), [](double t) { return t >= kSettleSeconds - kTolerance; });
  const double precision = steps > 0 ? static_cast<double>(matched) / steps : 0;
  const double recall = truth > 0 ? static_cast<double>(matched) / truth : 0;
  result.fMeasure = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;

  if (!lateBpm.empty() && recipe.bpm > 0) {
    std::sort(lateBpm.begin(), lateBpm.end());
    const double ratio = lateBpm[lateBpm.size() / 2] / TrueBpmAt(recipe, recipe.seconds);
    if (std::abs(ratio - 0.5) < 0.04) result.octave = "half";
    if (std::abs(ratio - 2.0) < 0.08) result.octave = "double";
  }
  return result;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

std::vector<double> Shifted(std::vector<double> values, double ms) {
  for (double& value : values) value += ms;
  return values;
}

// Median of the line's start, its middle and the port's step, and the port's 95th percentile.
struct StepTimes {
  double dmx1, dmxMiddle, lpt, lptP95;
};

StepTimes StepTimesOf(const std::vector<double>& lineStartsMs) {
  return {Percentile(lineStartsMs, 0.5), Percentile(Shifted(lineStartsMs, kLineMiddleMs), 0.5),
          Percentile(Shifted(lineStartsMs, kLineMs), 0.5), Percentile(Shifted(lineStartsMs, kLineMs), 0.95)};
}

void BM_BeatAccuracyTable(benchmark::State& bench) {
  const double leadSeconds = static_cast<double>(bench.range(0)) / 1000.0;
  for (auto _ : bench) {
    std::printf("beats reported %.0f ms ahead of the grid; step time after the true beat, ms (negative: before)\n",
                leadSeconds * 1000);
    std::printf("%-26s %6s %9s %9s %7s %6s %6s %7s %7s %7s %7s\n", "track", "F", "bpm@5s%", "chg+5s%", "octave", "conf",
                "lift", "dmx1", "dmx mid", "lpt", "lpt p95");
    std::vector<double> allLineStarts;
    for (const TrackRecipe& recipe : BenchmarkTracks()) {
      const BeatTrack track = MakeBeatTrack(recipe);
      const TrackResult r = Run(recipe, track, leadSeconds);
      allLineStarts.insert(allLineStarts.end(), r.lineStartsMs.begin(), r.lineStartsMs.end());
      char change[16] = "-";
      if (r.bpmErrorAfterChange >= 0) std::snprintf(change, sizeof change, "%.1f", r.bpmErrorAfterChange);
      if (recipe.groove == Groove::kPad) {
        std::printf("%-26s %6s %9s %9s %7s %6.2f %6.2f %7s %7s %7s %7s\n", recipe.name.c_str(), "-", "-", "-", "-",
                    r.confidentShare, r.onBeatShare, "-", "-", "-", "-");
        continue;
      }
      const StepTimes step = StepTimesOf(r.lineStartsMs);
      std::printf("%-26s %6.3f %9.1f %9s %7s %6.2f %6.2f %7.1f %7.1f %7.1f %7.1f\n", recipe.name.c_str(), r.fMeasure,
                  r.bpmErrorAtStart, change, r.octave, r.confidentShare, r.onBeatShare, step.dmx1, step.dmxMiddle,
                  step.lpt, step.lptP95);
    }
    const StepTimes all = StepTimesOf(allLineStarts);
    std::printf("all tracks: step after the beat, median: dmx1 %.1f ms, dmx mid %.1f ms, lpt %.1f ms (p95 %.1f ms)\n",
                all.dmx1, all.dmxMiddle, all.lpt, all.lptP95);
    bench.counters["dmx1_median_ms"] = all.dmx1;
    bench.counters["dmx_middle_median_ms"] = all.dmxMiddle;
    bench.counters["lpt_median_ms"] = all.lpt;
    bench.counters["lpt_p95_ms"] = all.lptP95;
  }
}
BENCHMARK(BM_BeatAccuracyTable)
    ->ArgName("lead_ms")
    ->Arg(0)
    ->Arg(static_cast<int>(std::lround(BeatTracker::kLeadSeconds * 1000)))
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

void BM_BeatTrackerFeed(benchmark::State& bench) {
  const BeatTrack track = MakeBeatTrack({"kick 128", Groove::kHiHatEighths, 128, 0, 0, true, -10, 1.0});
  BeatTracker tracker;
  for (auto _ : bench) {
    for (std::size_t at = 0; at + kFragmentSamples <= track.samples.size(); at += kFragmentSamples)
      tracker.Feed(std::span(track.samples).subspan(at, kFragmentSamples));
    benchmark::DoNotOptimize(tracker.Take());
  }
  // One iteration is one second of sound: its CPU time in seconds is the share of one core.
  bench.counters["core_share_pct"] =
      benchmark::Counter(bench.iterations() / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BeatTrackerFeed)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimmora
