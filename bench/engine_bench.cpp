// One engine pass without its sleep, on the real capture path (level word and spectrum of the
// latest 4096 samples of a ring), with outputs that go nowhere:
//  - BM_SoundingPassModeZero: level, spectrum, bands, total, gain and the rest of a pass that
//    makes no mode decision;
//  - BM_SoundingPassModeOne: the same in mode 1, with its 18 lamp and 18 bar redraws and a GUI
//    that takes the store's changes after every pass.
// Each with 20 ms of new samples written before every pass (FreshSamples, a new spectrum),
// and with nothing new since the previous pass (the last spectrum is reused).
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "app/engine_selection_operations.h"
#include "core/control_ids.h"
#include "engine/engine_loop.h"
#include "engine/zero_thresholds.h"
#include "hotkeys/hotkeys.h"
#include "sound/ring_capture.h"
#include "tests/doubles/engine_rig.h"
#include "tests/doubles/recording_outputs.h"
#include "tests/doubles/scripted_hotkey_keys.h"
#include "tests/support/pin_lists.h"

namespace glimmora {
namespace {

void RunPasses(benchmark::State& bench, int mode, bool freshSamples) {
  ProcessState state;
  ControlStore store;
  Indicators indicators(state, store);
  ChannelState channels(state, store, indicators);
  testing::MapEachPinToItsChannel(store);
  store.SetChangeNotifier([] {});
  RingCapture capture;
  RecordingOutputs outputs(store);
  outputs.recording = false;
  NoSleepClock clock;
  ScriptedHotkeyKeys keys;
  EngineSelectionOperations selectionOps(state, store, channels, indicators);
  Hotkeys hotkeys(state, store, keys, selectionOps);
  Engine engine(state, store, capture, clock, outputs, channels, indicators, hotkeys, selectionOps, 1);
  store.SelectNumber(ModeCombo, static_cast<std::int8_t>(mode));
  state.ThresholdsLoaded = 1;
  ZeroThresholds(store);
  store.SetState(LevelBar, 30);
  store.SetState(LptToggle, 1);

  // Music-like sound: three tones in different bands.
  std::vector<std::int16_t> samples(22050);
  for (std::size_t n = 0; n < samples.size(); ++n) {
    const double t = static_cast<double>(n) / 22050.0;
    samples[n] = static_cast<std::int16_t>(std::lround(4000 * std::sin(2 * std::numbers::pi * 90 * t) +
                                                       3000 * std::sin(2 * std::numbers::pi * 700 * t) +
                                                       2000 * std::sin(2 * std::numbers::pi * 5000 * t)));
  }
  capture.Ring().Write(samples);
  constexpr std::size_t kFragment = 441;  // 20 ms
  std::size_t next = 0;
  for (auto _ : bench) {
    if (freshSamples) {
      capture.Ring().Write(std::span(samples).subspan(next, kFragment));
      next = next + 2 * kFragment <= samples.size() ? next + kFragment : 0;
    }
    benchmark::DoNotOptimize(engine.Pass());
    benchmark::DoNotOptimize(store.TakeChanges());
  }
  if (!engine.LastPassSounding()) bench.SkipWithError("the pass was silent");
}

void BM_SoundingPassModeZero(benchmark::State& bench) { RunPasses(bench, 0, false); }
void BM_SoundingPassModeOne(benchmark::State& bench) { RunPasses(bench, 1, false); }
void BM_SoundingPassModeZeroFreshSamples(benchmark::State& bench) { RunPasses(bench, 0, true); }
void BM_SoundingPassModeOneFreshSamples(benchmark::State& bench) { RunPasses(bench, 1, true); }
BENCHMARK(BM_SoundingPassModeZero)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SoundingPassModeOne)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SoundingPassModeZeroFreshSamples)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_SoundingPassModeOneFreshSamples)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
}  // namespace glimmora
