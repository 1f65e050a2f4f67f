// Passes of the running-lights effects:
//  - BM_EffectStepLinePass: a silent pass that shows a step line, with the real clock: the 18
//    channels switch one after another with a 4 ms pause after each, the longest pass the
//    engine makes;
//  - BM_RandomChoiceLoad: LoadEffect of the last effect of the shipped effect.sdu from the run
//    folder, which a random choice adds to its pass (taken from the library read at the
//    listing: the library's lines are searched, the file is not read);
//  - BM_ListEffects: reading the shipped effect.sdu into a library and the list, which a
//    change of the effect file or the language costs the main thread.
#include <benchmark/benchmark.h>

#include <string>

#include "app/engine_selection_operations.h"
#include "core/control_ids.h"
#include "engine/effects.h"
#include "engine/engine_loop.h"
#include "engine/platform/sleep_clock.h"
#include "hotkeys/hotkeys.h"
#include "tests/doubles/fake_capture.h"
#include "tests/doubles/recording_outputs.h"
#include "tests/doubles/scripted_hotkey_keys.h"
#include "tests/support/run_folder.h"
#include "tests/support/temp_directory.h"

namespace glimmora {
namespace {

void BM_EffectStepLinePass(benchmark::State& bench) {
  ProcessState state;
  ControlStore store;
  Indicators indicators(state, store);
  ChannelState channels(state, store, indicators);
  FakeCapture capture;
  RecordingOutputs outputs(store);
  outputs.recording = false;
  SleepClock clock;
  ScriptedHotkeyKeys keys;
  EngineSelectionOperations selectionOps(state, store, channels, indicators);
  Hotkeys hotkeys(state, store, keys, selectionOps);
  Engine engine(state, store, capture, clock, outputs, channels, indicators, hotkeys, selectionOps, 1);
  store.SetState(EffectSpeedBar, 0);
  state.EffectLines.Replace({"101010101010101010", "010101010101010101"});
  for (auto _ : bench) benchmark::DoNotOptimize(engine.Pass());
}
BENCHMARK(BM_EffectStepLinePass)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);

void BM_RandomChoiceLoad(benchmark::State& bench) {
  TempWorkingDirectory folder;  // the shipped files only, as working directory
  if (!testing::MakeRunFolder(folder.Path())) {
    bench.SkipWithError("the run folder could not be assembled");
    return;
  }
  ProcessState state;
  ControlStore store;
  ListEffects(state, store);
  const int count = store.ItemCount(EffectCombo);
  if (count < 3) {
    bench.SkipWithError("effect.sdu is missing from data/");
    return;
  }
  const std::string last = store.ItemText(EffectCombo, count - 2);
  for (auto _ : bench) {
    LoadEffect(state, store, last);
    benchmark::DoNotOptimize(state.EffectLines.Generation());
  }
}
BENCHMARK(BM_RandomChoiceLoad)->Unit(benchmark::kMicrosecond);

void BM_ListEffects(benchmark::State& bench) {
  TempWorkingDirectory folder;
  if (!testing::MakeRunFolder(folder.Path())) {
    bench.SkipWithError("the run folder could not be assembled");
    return;
  }
  ProcessState state;
  ControlStore store;
  for (auto _ : bench) {
    ListEffects(state, store);
    benchmark::DoNotOptimize(store.ItemCount(EffectCombo));
  }
}
BENCHMARK(BM_ListEffects)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace glimmora
