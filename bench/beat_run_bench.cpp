// "Running lights on the beat" tried the way a user tries it: the real program runs in the
// tray (an Xvfb of its own with trayer as the tray host, a run folder of its own whose port
// library is the recording stand-in with the LPT output on, its DMX library sending to a
// private olad) in mode 0 with the shipped calm effect, while a generated 128 BPM groove
// (kick and snare with hi-hats on eighths) plays into the null sink of a private PulseAudio
// daemon, what the computer plays. The run has two phases of kPhaseSeconds each:
//  - off: the switch as shipped;
//  - on: "Running lights on the beat" chosen in the tray menu.
// Per phase it prints the program's CPU time (user + system from /proc) and the steps the
// parallel port and DMX show. In the "on" phase, from kSettleSeconds after the choice, each
// beat of the track as the sink played it (the writing time plus the stream's latency) is
// compared with the steps within half a beat of it, signed (negative: before the beat):
//  - lpt: the time the stand-in port logged the step's registers, after the whole line;
//  - dmx start: the line's start as DMX shows it, the time olad announced the step's first
//    changed channel k less the 4(k - 1) ms the line takes to reach it (channel 1's time);
//  - dmx mean: the mean of the times olad announced each changed channel of the step.
// For each: median and 95th percentile, the beat F-measure (a step within 70 ms of a beat hits
// it), how many beats got no step, one step or more (the calm wave's lines that light only
// channels 1..3 or 16..18 do not show on the port: 2 of its 16), and how many beats apart the
// steps are. Screenshots of the open menu and of the tray icon's tooltip are saved in the
// working folder as beat_run_menu.png and beat_run_tooltip.png, the port's timed log as
// beat_run_lpt.log. Needs root (the daemons run in a network namespace of their own).
#include <benchmark/benchmark.h>
#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/ClientWrapper.h>
#include <ola/client/OlaClient.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/beat_run_rig.h"
#include "bench/clip_player.h"
#include "core/control_ids.h"
#include "engine/engine_loop.h"
#include "tests/support/beat_tracks.h"
#include "tests/support/ola_universe_watch.h"

namespace glimmora {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr int kRate = BeatTrack::kSampleRate;
constexpr double kBpm = 128.0;
constexpr int kPhaseSeconds = 30;
constexpr double kSettleSeconds = 8.0;

// DMX channels 1..18 as olad announces them: the time of every frame that changed one of
// them, with the channels it changed. The OLA client runs on a thread of its own.
struct DmxChange {
  double t = 0;  // steady clock seconds
  std::array<bool, kChannelCount> changed{};
};

class DmxRecorder {
 public:
  bool Start() {
    if (!wrapper_.Setup()) return false;
    ola::io::SelectServer* server = testing::WatchUniverseOne(wrapper_, *this);
    if (!registered) return false;
    thread_ = std::thread([this, server] {
      while (!stop_) server->RunOnce(ola::TimeInterval(0, 10000));
    });
    return true;
  }
  ~DmxRecorder() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::vector<DmxChange> Changes() const {
    std::lock_guard lock(mutex_);
    return changes_;
  }

  void OnDmx(const ola::client::DMXMetadata&, const ola::DmxBuffer& data) {
    const double t = SteadySeconds(Clock::now());
    std::lock_guard lock(mutex_);
    DmxChange change{t, {}};
    bool any = false;
    for (int c = 0; c < kChannelCount; ++c) {
      const int value = data.Get(static_cast<unsigned>(c));
      change.changed[c] = seen_ && value != last_[c];
      any = any || change.changed[c];
      last_[c] = value;
    }
    seen_ = true;
    if (any) changes_.push_back(change);
  }
  void OnRegistered(const ola::client::Result& result) { registered = result.Success(); }
  bool registered = false;

 private:
  ola::client::OlaClientWrapper wrapper_{false};
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::array<int, kChannelCount> last_{};  // guarded by mutex_
  bool seen_ = false;                      // guarded by mutex_
  std::vector<DmxChange> changes_;         // guarded by mutex_
};

// A step line as DMX shows it: the changes of one line come within its 72 ms (and the DMX
// writer's 25 ms frames); the next line comes a beat later.
struct DmxStep {
  double start = 0;  // the line's start: the first changed channel's time less its place in the line
  double mean = 0;   // the mean time of the channels the step changed
};

std::vector<DmxStep> DmxSteps(const std::vector<DmxChange>& changes, double from, double to) {
  constexpr double kSameLine = 0.15;
  constexpr double kChannelPause = Engine::kChannelPauseMs / 1000.0;
  std::vector<DmxStep> steps;
  double last = -1;
  double sum = 0;
  int count = 0;
  std::array<bool, kChannelCount> done{};
  for (const DmxChange& change : changes) {
    if (change.t < from || change.t >= to) continue;
    if (steps.empty() || change.t - last > kSameLine) {
      if (!steps.empty()) steps.back().mean = sum / count;
      const int first =
          static_cast<int>(std::find(change.changed.begin(), change.changed.end(), true) - change.changed.begin());
      steps.push_back({change.t - first * kChannelPause, 0});
      sum = 0;
      count = 0;
      done = {};
    }
    for (int c = 0; c < kChannelCount; ++c) {
      if (!change.changed[c] || done[c]) continue;
      done[c] = true;
      sum += change.t;
      ++count;
    }
    last = change.t;
  }
  if (!steps.empty()) steps.back().mean = sum / count;
  return steps;
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * static_cast<double>(values.size())))];
}

struct Phase {
  double cpuSeconds = 0;
  std::vector<double> steps;  // the port's
  std::vector<DmxStep> dmx;
};

// The beats heard and, per beat, the steps within half a beat of it.
struct BeatSteps {
  int beats = 0, none = 0, one = 0, more = 0;
  std::vector<double> offsetsMs;  // the nearest step's, for each beat with a step
};

BeatSteps MatchBeats(const std::vector<double>& heard, const std::vector<double>& steps, double period) {
  BeatSteps result;
  for (double beat : heard) {
    ++result.beats;
    int near = 0;
    double nearest = 1e9;
    for (double step : steps) {
      if (std::abs(step - beat) > period / 2) continue;
      ++near;
      if (std::abs(step - beat) < std::abs(nearest)) nearest = step - beat;
    }
    (near == 0 ? result.none : near == 1 ? result.one : result.more) += 1;
    if (near > 0) result.offsetsMs.push_back(nearest * 1000);
  }
  return result;
}

// The beat F-measure of the steps: a step within kHitSeconds of a beat, each used once, hits
// it; F is the harmonic mean of the share of steps that hit and the share of beats hit.
constexpr double kHitSeconds = 0.07;

double FMeasure(const std::vector<double>& heard, std::vector<double> steps) {
  if (heard.empty() || steps.empty()) return 0;
  const std::size_t stepCount = steps.size();
  int hits = 0;
  for (double beat : heard) {
    const auto nearest = std::min_element(
        steps.begin(), steps.end(), [beat](double a, double b) { return std::abs(a - beat) < std::abs(b - beat); });
    if (nearest == steps.end() || std::abs(*nearest - beat) > kHitSeconds) continue;
    ++hits;
    steps.erase(nearest);
  }
  const double precision = static_cast<double>(hits) / static_cast<double>(stepCount);
  const double recall = static_cast<double>(hits) / static_cast<double>(heard.size());
  return hits == 0 ? 0 : 2 * precision * recall / (precision + recall);
}

// How many beats apart successive steps are: 1, 2, more, or off the beat grid.
std::array<int, 4> StepsApart(const std::vector<double>& steps, double period) {
  std::array<int, 4> apart{};
  for (std::size_t i = 1; i < steps.size(); ++i) {
    const double beatsApart = (steps[i] - steps[i - 1]) / period;
    const long whole = std::lround(beatsApart);
    const bool onGrid = std::abs(beatsApart - static_cast<double>(whole)) < 0.25;
    ++apart[onGrid && whole >= 1 && whole <= 2 ? whole : onGrid && whole > 2 ? 3 : 0];
  }
  return apart;
}

std::vector<double> Magnitudes(std::vector<double> values) {
  for (double& value : values) value = std::abs(value);
  return values;
}

void BM_BeatRun(benchmark::State& bench) {
  BeatRunRig rig;
  if (const std::string error = rig.Start(); !error.empty()) {
    bench.SkipWithError(error.c_str());
    return;
  }
  DmxRecorder dmx;
  if (!dmx.Start()) {
    bench.SkipWithError("no OLA client watching universe 1");
    return;
  }
  const BeatTrack track =
      MakeBeatTrack({"hats 8ths 128", Groove::kHiHatEighths, kBpm, 0, 0, false, 0, 2.0 * kPhaseSeconds + 30});
  ClipPlayer player({track.samples}, 3);
  if (!player.Start()) {
    bench.SkipWithError("no playback stream");
    return;
  }
  const std::string& kept = rig.KeptFolder();

  const auto measure = [&](Phase& phase) {
    const double from = SteadySeconds(Clock::now());
    const double before = rig.CpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(kPhaseSeconds));
    phase.cpuSeconds = rig.CpuSeconds() - before;
    const double to = SteadySeconds(Clock::now());
    phase.steps = rig.PortSteps(from, to);
    phase.dmx = DmxSteps(dmx.Changes(), from, to);
  };
  for (auto _ : bench) {
    std::this_thread::sleep_for(3s);
    Phase off;
    measure(off);

    const bool menuOpen = rig.ChooseOnTheBeat(kept + "beat_run_menu.png");
    const double switchedOn = SteadySeconds(Clock::now());
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    Phase on;
    measure(on);

    rig.SaveTooltip(kept + "beat_run_tooltip.png");

    // Each beat of the "on" phase and the steps within half a beat of it.
    const double origin = SteadySeconds(player.Origin(0).value_or(Clock::time_point{}));
    const double period = 60.0 / kBpm;
    const double lastStep = on.steps.empty() ? 0 : on.steps.back();
    std::vector<double> heard;
    for (double beat : track.beats) {
      if (origin + beat >= switchedOn + kSettleSeconds && origin + beat <= lastStep) heard.push_back(origin + beat);
    }
    std::vector<double> dmxStarts, dmxMeans;
    for (const DmxStep& step : on.dmx) {
      dmxStarts.push_back(step.start);
      dmxMeans.push_back(step.mean);
    }
    std::printf("menu opened: %s\n", menuOpen ? "yes" : "no");
    std::printf("phase  cpu s/%d s  cpu %%core  lpt steps  dmx steps\n", kPhaseSeconds);
    for (const auto& [name, phase] : {std::pair{"off", &off}, std::pair{"on", &on}})
      std::printf("%-5s  %9.2f  %9.2f  %9zu  %9zu\n", name, phase->cpuSeconds,
                  100.0 * phase->cpuSeconds / kPhaseSeconds, phase->steps.size(), phase->dmx.size());
    std::printf("on the beat: %zu beats (%.2f per second); step - beat in ms, negative: before the beat\n",
                heard.size(), kBpm / 60);
    std::printf("%-10s %5s %8s %4s %5s %8s %8s %8s %5s   %s\n", "output", "steps", "no step", "one", "more", "median",
                "p95", "|p95|", "F", "steps apart: 1 beat, 2, more, off the grid");
    const auto row = [&](const char* name, const std::vector<double>& steps, const char* counter) {
      const BeatSteps matched = MatchBeats(heard, steps, period);
      const std::array<int, 4> apart = StepsApart(steps, period);
      const double f = FMeasure(heard, steps);
      std::printf("%-10s %5zu %8d %4d %5d %8.1f %8.1f %8.1f %5.2f   %d, %d, %d, %d\n", name, steps.size(), matched.none,
                  matched.one, matched.more, Percentile(matched.offsetsMs, 0.5), Percentile(matched.offsetsMs, 0.95),
                  Percentile(Magnitudes(matched.offsetsMs), 0.95), f, apart[1], apart[2], apart[3], apart[0]);
      bench.counters[std::string(counter) + "_f"] = f;
      bench.counters[std::string(counter) + "_median_ms"] = Percentile(matched.offsetsMs, 0.5);
      bench.counters[std::string(counter) + "_p95_ms"] = Percentile(matched.offsetsMs, 0.95);
      bench.counters[std::string(counter) + "_beats_with_more_steps"] = matched.more;
    };
    row("lpt", on.steps, "lpt");
    row("dmx start", dmxStarts, "dmx_start");
    row("dmx mean", dmxMeans, "dmx_mean");
    bench.counters["cpu_off_pct"] = 100.0 * off.cpuSeconds / kPhaseSeconds;
    bench.counters["cpu_on_pct"] = 100.0 * on.cpuSeconds / kPhaseSeconds;
  }
  std::filesystem::copy_file(rig.PortLog(), kept + "beat_run_lpt.log",
                             std::filesystem::copy_options::overwrite_existing);
}
BENCHMARK(BM_BeatRun)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace glimmora
