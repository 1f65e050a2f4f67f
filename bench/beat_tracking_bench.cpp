// Accuracy and cost of the beat tracker on generated drum tracks with known beat times
// (tests/support/beat_tracks.h):
//  - BM_BeatAccuracyTable: every track of the table fed in 10 ms fragments, as the capture
//    delivers them, printing per track the F-measure of the beats the engine would step on
//    (within +-70 ms of a true beat, from 5 s on), the BPM error 5 s after the start and 5 s
//    after a tempo change, a half- or double-tempo lock at the end, and the time from the
//    true beat to the step (the fragment that completes the beat's hop, plus the engine's
//    5 ms pass cadence in mode 0), median and 95th percentile;
//  - BM_BeatTrackerFeed: the tracker's CPU time for one second of sound; its share of a core
//    is that time divided by one second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <vector>

#include "engine/beat_tracker.h"
#include "tests/support/beat_tracks.h"

namespace glimmora {
namespace {

constexpr double kRate = BeatTrack::kSampleRate;
constexpr int kFragmentSamples = 220;  // 10 ms, the capture's fragment
constexpr double kTolerance = 0.070;
constexpr double kSettleSeconds = 5.0;
constexpr double kPassMs = 5.0;

struct TrackResult {
  double fMeasure = 0;
  double bpmErrorAtStart = 0;  // percent, 5 s after the start
  double bpmErrorAfterChange = -1;
  const char* octave = "";
  double confidentShare = 0;  // of the time after 5 s
  double onBeatShare = 0;     // mean, after 5 s
  std::vector<double> latenciesMs;
};

double TrueBpmAt(const TrackRecipe& recipe, double t) {
  return recipe.bpmAfterChange > 0 && t >= recipe.changeAtSeconds ? recipe.bpmAfterChange : recipe.bpm;
}

TrackResult Run(const TrackRecipe& recipe, const BeatTrack& track) {
  BeatTracker tracker;
  TrackResult result;
  std::vector<double> stepped;  // seconds at which the engine would see each beat
  std::vector<float> lateBpm;   // the last 10 s
  int confident = 0;
  int fragmentsAfterSettle = 0;
  const std::span<const std::int16_t> all(track.samples);
  for (std::size_t at = 0; at + kFragmentSamples <= all.size(); at += kFragmentSamples) {
    tracker.Feed(all.subspan(at, kFragmentSamples));
    const double now = (at + kFragmentSamples) / kRate;
    const BeatReading reading = tracker.Take();
    if (reading.beat && reading.tempo.confident) stepped.push_back(now);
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

  // Matching: each true beat from 5 s on takes the nearest unmatched step within tolerance.
  std::vector<bool> used(stepped.size(), false);
  int truth = 0;
  int matched = 0;
  int phase = 0;
  for (double beat : track.beats) {
    if (beat < kSettleSeconds) continue;
    ++truth;
    int best = -1;
    for (std::size_t i = 0; i < stepped.size(); ++i) {
      if (used[i] || std::abs(stepped[i] - beat) > kTolerance) continue;
      if (best < 0 || std::abs(stepped[i] - beat) < std::abs(stepped[best] - beat)) best = static_cast<int>(i);
    }
    if (best < 0) continue;
    used[best] = true;
    ++matched;
    // The engine polls every 5 ms: spread the wait evenly over the pass.
    const double wait = kPassMs * ((phase++ * 7) % 10) / 10.0;
    result.latenciesMs.push_back((stepped[best] - beat) * 1000 + wait);
  }
  const auto steps =
      std::count_if(stepped.begin(), stepped.end(), [](double t) { return t >= kSettleSeconds - kTolerance; });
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
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

void BM_BeatAccuracyTable(benchmark::State& bench) {
  for (auto _ : bench) {
    std::printf("%-26s %6s %9s %9s %7s %6s %6s %8s %8s\n", "track", "F", "bpm@5s%", "chg+5s%", "octave", "conf", "lift",
                "lat med", "lat p95");
    std::vector<double> allLatencies;
    for (const TrackRecipe& recipe : BenchmarkTracks()) {
      const BeatTrack track = MakeBeatTrack(recipe);
      const TrackResult r = Run(recipe, track);
      allLatencies.insert(allLatencies.end(), r.latenciesMs.begin(), r.latenciesMs.end());
      char change[16] = "-";
      if (r.bpmErrorAfterChange >= 0) std::snprintf(change, sizeof change, "%.1f", r.bpmErrorAfterChange);
      if (recipe.groove == Groove::kPad) {
        std::printf("%-26s %6s %9s %9s %7s %6.2f %6.2f %8s %8s\n", recipe.name.c_str(), "-", "-", "-", "-",
                    r.confidentShare, r.onBeatShare, "-", "-");
        continue;
      }
      std::printf("%-26s %6.3f %9.1f %9s %7s %6.2f %6.2f %8.1f %8.1f\n", recipe.name.c_str(), r.fMeasure,
                  r.bpmErrorAtStart, change, r.octave, r.confidentShare, r.onBeatShare, Percentile(r.latenciesMs, 0.5),
                  Percentile(r.latenciesMs, 0.95));
    }
    std::printf("all tracks: beat-to-step latency median %.1f ms, p95 %.1f ms\n", Percentile(allLatencies, 0.5),
                Percentile(allLatencies, 0.95));
    bench.counters["latency_median_ms"] = Percentile(allLatencies, 0.5);
    bench.counters["latency_p95_ms"] = Percentile(allLatencies, 0.95);
  }
}
BENCHMARK(BM_BeatAccuracyTable)->Unit(benchmark::kSecond)->Iterations(1);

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
