// The beat tracker alone on real music (bench/real_music/tracks.txt, fetched with
// bench/real_music/fetch.sh): each 45 s recording fed in 10 ms fragments, as the capture
// delivers them, to a tracker as if new (back_to_back:0), or all to one tracker one after the
// other with 3 s of silence before each, as the live run plays them (back_to_back:1); and the
// beats the engine would step on (reported while the tempo is confident) scored against the
// offline reference (Essentia's RhythmExtractor2013). Per recording:
//  - F: the reported beats' grid times within +-70 ms of a reference beat, from 5 s on;
//  - conf: the share of the time from 5 s on with a confident tempo; first: the time of the
//    first beat stepped on (nan: none); heard: the time from which the beat can be heard in the
//    onsets on the reference's beats (RealRecording::beatHeardFrom), later than 0 after an intro;
//  - half: the share of the steps from 5 s on that fall half a beat off (within 70 ms of the
//    middle between two reference beats);
//  - tempo: the median confident tempo against the reference's (1, 2, 1/2, 3, 1/3, 3/2, 2/3);
//  - lpt median, p95: the step at the parallel port after the reference beat, signed, in ms:
//    the report taken at the end of its fragment plus a wait spread over the engine's 5 ms
//    pass, plus the 72 ms of the step line (the capture's own latency is not in it);
//  - ref: the reference's tempo and confidence, and the low band's rises on its beats against
//    half a beat later.
// A recording whose reference is doubtful (confidence below 1.5, or the low band rising more
// strongly half a beat later) is shown but set aside from the mean. Recordings without a beat
// show how much of the time the tracker was confident and how many steps a minute it made.
// GLIMMORA_REAL_MUSIC_ONLY=name,name limits the run to those recordings; GLIMMORA_REAL_MUSIC_TIMELINE=1 adds a
// line per recording with its confidence second by second. The last line gives the time the tracker
// takes per 10 ms fragment.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/control_ids.h"
#include "engine/engine_loop.h"
#include "sound/beat_tracker.h"
#include "tests/support/beat_scores.h"
#include "tests/support/real_recordings.h"

namespace glimmora {
namespace {

constexpr double kRate = RealRecording::kSampleRate;
constexpr int kFragmentSamples = 220;  // 10 ms, the capture's fragment
constexpr double kPassMs = 5.0;
constexpr int kSilenceSeconds = 3;
constexpr double kLineMs = static_cast<double>(kChannelCount) * Engine::kChannelPauseMs;

struct TrackRun {
  std::vector<double> grid;  // the grid time of each beat stepped on
  std::vector<double> lpt;   // the modelled time the port shows its step
  std::vector<float> confidentBpm;
  double confidentShare = 0;  // from kBeatSettleSeconds on
  double firstStep = NAN;
  double feedSeconds = 0;  // time spent in Feed
  std::size_t fragments = 0;
  std::string timeline;  // one letter a second: C confident the whole second, c part of it, . never
};

// Feeds `recording` to `tracker` after `silenceSeconds` of silence; times count from the
// recording's first sample.
TrackRun Run(BeatTracker& tracker, const RealRecording& recording, int silenceSeconds) {
  TrackRun run;
  const std::vector<std::int16_t> silence(kFragmentSamples);
  for (int i = 0; i < silenceSeconds * static_cast<int>(kRate) / kFragmentSamples; ++i) tracker.Feed(silence);
  // The tracker's grid times count from its first sample, before this recording's.
  const double origin = static_cast<double>(tracker.FedSamples()) / kRate;
  int confident = 0, settled = 0;
  int secondFragments = 0, secondConfident = 0;
  const std::span<const std::int16_t> all(recording.samples);
  for (std::size_t at = 0; at + kFragmentSamples <= all.size(); at += kFragmentSamples) {
    const auto start = std::chrono::steady_clock::now();
    tracker.Feed(all.subspan(at, kFragmentSamples));
    run.feedSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++run.fragments;
    const double now = static_cast<double>(at + kFragmentSamples) / kRate;
    const BeatReading reading = tracker.Take();
    ++secondFragments;
    if (reading.tempo.confident) ++secondConfident;
    if (secondFragments == static_cast<int>(kRate) / kFragmentSamples) {
      run.timeline += secondConfident == secondFragments ? 'C' : secondConfident > 0 ? 'c' : '.';
      secondFragments = secondConfident = 0;
    }
    if (reading.beat && reading.tempo.confident) {
      if (run.grid.empty()) run.firstStep = now;
      run.grid.push_back(tracker.ReportedBeatSeconds() - origin);
      // The engine polls every 5 ms: spread the wait evenly over the pass.
      const double waitMs = kPassMs * static_cast<double>((run.lpt.size() * 7) % 10) / 10.0;
      run.lpt.push_back(now + (waitMs + kLineMs) / 1000);
    }
    if (now < kBeatSettleSeconds) continue;
    ++settled;
    if (!reading.tempo.confident) continue;
    ++confident;
    run.confidentBpm.push_back(reading.tempo.bpm);
  }
  run.confidentShare = settled > 0 ? static_cast<double>(confident) / settled : 0;
  return run;
}

bool Selected(const std::string& name) {
  const char* only = std::getenv("GLIMMORA_REAL_MUSIC_ONLY");
  if (only == nullptr || only[0] == '\0') return true;
  const std::string list = std::string(",") + only + ",";
  return list.find("," + name + ",") != std::string::npos;
}

// Each recording on a tracker reset to new, or, with `backToBack`, all on one tracker one after
// the other, each after kSilenceSeconds of silence, as the live run plays them.
void BM_RealMusicBeats(benchmark::State& bench) {
  const bool backToBack = bench.range(0) != 0;
  std::string error;
  const std::vector<RealRecording> recordings = LoadRealRecordings(error);
  if (recordings.empty()) {
    bench.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : bench) {
    std::printf("the tracker alone, fed 10 ms fragments%s; lpt: step at the port after the reference beat, ms\n",
                backToBack ? ", one recording after the other with silence between" : "");
    std::printf("%-22s %6s %5s %6s %5s %5s %5s %8s %7s   %6s %5s %5s %5s  %s\n", "recording", "F", "conf", "first",
                "heard", "half", "tempo", "lpt med", "lpt p95", "refbpm", "rconf", "lowon", "lowof", "set aside");
    const bool timeline = std::getenv("GLIMMORA_REAL_MUSIC_TIMELINE") != nullptr;
    double fSum = 0, confSum = 0, noBeatConfSum = 0, feedSeconds = 0;
    std::size_t fragments = 0;
    int scored = 0, noBeat = 0;
    BeatTracker tracker;
    for (const RealRecording& recording : recordings) {
      if (!Selected(recording.name)) continue;
      if (!backToBack) tracker.Reset();
      const TrackRun run = Run(tracker, recording, backToBack ? kSilenceSeconds : 0);
      feedSeconds += run.feedSeconds;
      fragments += run.fragments;
      if (timeline) std::printf("  %s\n", run.timeline.c_str());
      const double bpm = Percentile({run.confidentBpm.begin(), run.confidentBpm.end()}, 0.5);
      if (!recording.hasBeat) {
        const double minutes = (static_cast<double>(recording.samples.size()) / kRate - kBeatSettleSeconds) / 60;
        const auto late =
            std::count_if(run.grid.begin(), run.grid.end(), [](double t) { return t >= kBeatSettleSeconds; });
        std::printf("%-22s %6s %5.2f %6.1f %5s %5s %5.0f %8s %7s   no beat: %.0f steps a minute\n",
                    recording.name.c_str(), "-", run.confidentShare, run.firstStep, "-", "-", bpm, "-", "-",
                    static_cast<double>(late) / minutes);
        noBeatConfSum += run.confidentShare;
        ++noBeat;
        continue;
      }
      const double f = BeatFMeasure(run.grid, recording.beats, kBeatSettleSeconds, kBeatTolerance);
      const std::vector<double> offsets = StepOffsetsMs(run.lpt, recording.beats, kBeatSettleSeconds);
      std::printf("%-22s %6.3f %5.2f %6.1f %5.1f %5.2f %5s %8.1f %7.1f   %6.1f %5.2f %5.2f %5.2f  %s\n",
                  recording.name.c_str(), f, run.confidentShare, run.firstStep, recording.beatHeardFrom,
                  HalfBeatShare(run.grid, recording.beats, kBeatSettleSeconds, kBeatTolerance),
                  TempoRatioName(bpm, recording.bpm).c_str(), Percentile(offsets, 0.5), Percentile(offsets, 0.95),
                  recording.bpm, recording.confidence, recording.lowOnBeat, recording.lowOffBeat,
                  recording.setAside.c_str());
      if (!recording.setAside.empty()) continue;
      fSum += f;
      confSum += run.confidentShare;
      ++scored;
    }
    std::printf(
        "mean of %d recordings with a trusted beat: F %.3f, confident %.2f; %d without a beat: confident %.2f\n",
        scored, scored > 0 ? fSum / scored : NAN, scored > 0 ? confSum / scored : NAN, noBeat,
        noBeat > 0 ? noBeatConfSum / noBeat : NAN);
    const double perFragmentUs = fragments > 0 ? 1e6 * feedSeconds / static_cast<double>(fragments) : NAN;
    std::printf("the tracker takes %.1f us per 10 ms fragment\n", perFragmentUs);
    bench.counters["us_per_fragment"] = perFragmentUs;
    bench.counters["mean_f"] = scored > 0 ? fSum / scored : NAN;
    bench.counters["mean_confident"] = scored > 0 ? confSum / scored : NAN;
    bench.counters["no_beat_confident"] = noBeat > 0 ? noBeatConfSum / noBeat : NAN;
  }
}
BENCHMARK(BM_RealMusicBeats)->ArgName("back_to_back")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace glimmora
