// "Running lights on the beat" on real music through the real program (bench/beat_run_rig.h:
// in the tray, mode 0, the calm preset with an effect of its own, kEffect below). After the
// switch is chosen in the tray menu, the recordings of bench/real_music/tracks.txt (fetched
// with bench/real_music/fetch.sh) play one after the other into the private sound server's
// null sink, what the computer plays, each after 3 s of silence. Two runs: quiet, and with
// `stress-ng --cpu 2` keeping the processors busy. Per recording, the steps the port logged
// in its 45 s (the time its line was complete), against the offline reference's beats as the
// sink played them:
//  - F: the steps within +-70 ms of a reference beat, from 5 s on (all steps: those on the
//    beat and the rare ones of the effect's own speed);
//  - beat: the share of the time from 5 s on spent stepping on beats, and first: the time of
//    the first step on a beat (nan: none). At its own speed the effect steps every 3 s or
//    more, on the beat at the beat's period: a step less than 2.5 s after the one before is
//    taken as one on a beat; heard: the time from which the beat can be heard in the onsets on
//    the reference's beats (RealRecording::beatHeardFrom), later than 0 after an intro;
//  - half: the share of the steps on a beat that fall half a beat off; tempo: their median
//    spacing against the reference's beat (1, 2, 1/2, 3, 1/3, 3/2, 2/3);
//  - lpt median, p95: the step on a beat nearest each reference beat, signed, in ms;
//  - cpu: the program's share of one core while the recording played (user + system).
// Recordings whose reference is doubtful are shown but set aside from the mean, as in
// real_music_bench. GLIMMORA_REAL_MUSIC_ONLY=name,name limits the run to those recordings.
// The port's timed log and each recording's start on the same clock are kept in the working
// folder as real_music_run_quiet_lpt.log and real_music_run_quiet_origins.txt (_loaded_ for the
// loaded run). Needs root (the daemons run in a network namespace of their own) and stress-ng.
#include <benchmark/benchmark.h>
#include <spawn.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "bench/beat_run_rig.h"
#include "bench/clip_player.h"
#include "tests/support/beat_scores.h"
#include "tests/support/real_recordings.h"

extern char** environ;

namespace glimmora {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kSilenceSeconds = 3;
// Two lines that both show at the parallel port and differ there, so that every step is seen,
// each held 600 passes (3 s or more) at the effect's own speed; on the beat the delay lines are
// passed over and the lines alternate on every beat. The empty first line serves the language
// the program starts with.
constexpr const char* kEffect =
    "\r\nBeat\r\nEnglish\r\nBeat\r\n000101010101010000\r\ndelay=600\r\n000010101010101000\r\ndelay=600\r\n";
// A step sooner than this after the one before is one on a beat; the effect's own steps come
// further apart. Seconds, a beat at 24 BPM.
constexpr double kOwnSpeedGap = 2.5;

bool Selected(const std::string& name) {
  const char* only = std::getenv("GLIMMORA_REAL_MUSIC_ONLY");
  if (only == nullptr || only[0] == '\0') return true;
  const std::string list = std::string(",") + only + ",";
  return list.find("," + name + ",") != std::string::npos;
}

// stress-ng keeping two processors busy for as long as it lives.
class CpuLoad {
 public:
  CpuLoad() {
    const char* argv[] = {"stress-ng", "--cpu", "2", "--quiet", nullptr};
    if (posix_spawnp(&pid_, "stress-ng", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
  }
  ~CpuLoad() { testing::StopProcess(pid_); }
  CpuLoad(const CpuLoad&) = delete;
  CpuLoad& operator=(const CpuLoad&) = delete;
  bool Running() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
};

// The program's CPU time sampled through the run.
struct CpuSample {
  double t = 0;  // steady clock seconds
  double cpu = 0;
};

double CpuAt(const std::vector<CpuSample>& samples, double t) {
  const auto after = std::lower_bound(samples.begin(), samples.end(), t,
                                      [](const CpuSample& sample, double at) { return sample.t < at; });
  return after == samples.end() ? samples.back().cpu : after->cpu;
}

struct LiveScore {
  double f = 0;
  double beatShare = 0;
  double first = NAN;
  double half = 0;
  std::string tempo;
  std::vector<double> offsetsMs;
};

// `steps` in seconds from the recording's first sample as the sink played it.
LiveScore Score(const std::vector<double>& steps, const RealRecording& recording) {
  const double length = static_cast<double>(recording.samples.size()) / RealRecording::kSampleRate;
  LiveScore score;
  score.f = BeatFMeasure(steps, recording.beats, kBeatSettleSeconds, kBeatTolerance);
  std::vector<double> onBeat, gaps;
  double beatTime = 0;
  for (std::size_t i = 1; i < steps.size(); ++i) {
    const double gap = steps[i] - steps[i - 1];
    if (gap >= kOwnSpeedGap) continue;
    onBeat.push_back(steps[i]);
    gaps.push_back(gap);
    beatTime += std::max(0.0, steps[i] - std::max(steps[i - 1], kBeatSettleSeconds));
    if (std::isnan(score.first) && i + 1 < steps.size() && steps[i + 1] - steps[i] < kOwnSpeedGap)
      score.first = steps[i];
  }
  score.beatShare = beatTime / (length - kBeatSettleSeconds);
  score.half = HalfBeatShare(onBeat, recording.beats, kBeatSettleSeconds, kBeatTolerance);
  const double gap = Percentile(gaps, 0.5);
  if (gaps.empty())
    score.tempo = "-";
  else
    score.tempo = recording.hasBeat ? TempoRatioName(60 / gap, recording.bpm) : std::to_string(std::lround(60 / gap));
  score.offsetsMs = StepOffsetsMs(onBeat, recording.beats, kBeatSettleSeconds);
  return score;
}

void BM_RealMusicRun(benchmark::State& bench) {
  const bool loaded = bench.range(0) != 0;
  std::string error;
  std::vector<RealRecording> recordings = LoadRealRecordings(error);
  std::erase_if(recordings, [](const RealRecording& recording) { return !Selected(recording.name); });
  if (recordings.empty()) {
    bench.SkipWithError(error.empty() ? "no recording selected" : error.c_str());
    return;
  }
  BeatRunRig rig({{{"EFFECT FILE", "beat.sdu"}, {"EFFECT SDU", "0"}, {"EFFECT DELAY", "0"}}, {{"beat.sdu", kEffect}}});
  if (const std::string failed = rig.Start(); !failed.empty()) {
    bench.SkipWithError(failed.c_str());
    return;
  }
  std::vector<std::span<const std::int16_t>> clips;
  for (const RealRecording& recording : recordings) clips.emplace_back(recording.samples);
  for (auto _ : bench) {
    if (!rig.ChooseOnTheBeat()) {
      bench.SkipWithError("the tray menu did not open");
      return;
    }
    std::optional<CpuLoad> load;
    if (loaded && !load.emplace().Running()) {
      bench.SkipWithError("stress-ng did not start");
      return;
    }
    std::this_thread::sleep_for(2s);
    ClipPlayer player(clips, kSilenceSeconds);
    if (!player.Start()) {
      bench.SkipWithError("no playback stream");
      return;
    }
    // The buffer holds 2 s: the last clip is heard up to that long after it was written.
    std::vector<CpuSample> cpu;
    const auto sample = [&] { cpu.push_back({SteadySeconds(Clock::now()), rig.CpuSeconds()}); };
    while (!player.Done()) {
      sample();
      std::this_thread::sleep_for(200ms);
    }
    for (int i = 0; i < 15; ++i) {
      sample();
      std::this_thread::sleep_for(200ms);
    }
    load.reset();

    std::printf("the real program, %s; steps at the port, ms after the reference beat\n",
                loaded ? "under stress-ng --cpu 2" : "quiet");
    std::printf("%-22s %6s %5s %6s %5s %5s %5s %8s %7s %6s  %s\n", "recording", "F", "beat", "first", "heard", "half",
                "tempo", "lpt med", "lpt p95", "cpu %", "set aside");
    const std::string kept = rig.KeptFolder() + "real_music_run_" + (loaded ? "loaded" : "quiet");
    std::filesystem::copy_file(rig.PortLog(), kept + "_lpt.log", std::filesystem::copy_options::overwrite_existing);
    std::ofstream origins(kept + "_origins.txt");
    double fSum = 0, beatSum = 0, noBeatSum = 0, cpuSum = 0, seconds = 0;
    int scored = 0, noBeat = 0;
    for (std::size_t i = 0; i < recordings.size(); ++i) {
      const RealRecording& recording = recordings[i];
      const double origin = SteadySeconds(player.Origin(i).value_or(Clock::time_point{}));
      const double length = static_cast<double>(recording.samples.size()) / RealRecording::kSampleRate;
      origins << recording.name << ' ' << std::fixed << origin << '\n';
      std::vector<double> steps = rig.PortSteps(origin, origin + length);
      for (double& step : steps) step -= origin;
      const double cpuShare = (CpuAt(cpu, origin + length) - CpuAt(cpu, origin)) / length;
      cpuSum += cpuShare * length;
      seconds += length;
      const LiveScore score = Score(steps, recording);
      if (!recording.hasBeat) {
        std::printf("%-22s %6s %5.2f %6.1f %5s %5s %5s %8s %7s %6.1f  no beat\n", recording.name.c_str(), "-",
                    score.beatShare, score.first, "-", "-", score.tempo.c_str(), "-", "-", 100 * cpuShare);
        noBeatSum += score.beatShare;
        ++noBeat;
        continue;
      }
      std::printf("%-22s %6.3f %5.2f %6.1f %5.1f %5.2f %5s %8.1f %7.1f %6.1f  %s\n", recording.name.c_str(), score.f,
                  score.beatShare, score.first, recording.beatHeardFrom, score.half, score.tempo.c_str(),
                  Percentile(score.offsetsMs, 0.5), Percentile(score.offsetsMs, 0.95), 100 * cpuShare,
                  recording.setAside.c_str());
      if (!recording.setAside.empty()) continue;
      fSum += score.f;
      beatSum += score.beatShare;
      ++scored;
    }
    std::printf(
        "mean of %d recordings with a trusted beat: F %.3f, on the beat %.2f; %d without a beat: on the beat %.2f; "
        "cpu %.1f %% of a core\n",
        scored, scored > 0 ? fSum / scored : NAN, scored > 0 ? beatSum / scored : NAN, noBeat,
        noBeat > 0 ? noBeatSum / noBeat : NAN, 100 * cpuSum / seconds);
    bench.counters["mean_f"] = scored > 0 ? fSum / scored : NAN;
    bench.counters["mean_on_beat"] = scored > 0 ? beatSum / scored : NAN;
    bench.counters["no_beat_on_beat"] = noBeat > 0 ? noBeatSum / noBeat : NAN;
    bench.counters["cpu_pct"] = 100 * cpuSum / seconds;
  }
}
BENCHMARK(BM_RealMusicRun)->ArgName("loaded")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace glimmora
