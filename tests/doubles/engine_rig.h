// Everything an Engine needs, wired to test doubles: a FakeCapture whose spectrum the test
// sets, RecordingOutputs, a clock that never sleeps, hotkey keys the test holds, and the real
// store, indicators and channel state. Each pin list maps pin p to channel p.
#pragma once

#include <cstdint>
#include <functional>

#include "app/engine_selection_operations.h"
#include "core/clock.h"
#include "core/control_store.h"
#include "core/indicators.h"
#include "core/process_state.h"
#include "engine/channel_state.h"
#include "engine/engine_loop.h"
#include "hotkeys/hotkeys.h"
#include "tests/doubles/fake_capture.h"
#include "tests/doubles/recording_outputs.h"
#include "tests/doubles/scripted_hotkey_keys.h"

namespace glimmora {

// Never sleeps; tells `onSleep`, when set, of every sleep asked for (milliseconds).
class NoSleepClock : public Clock {
 public:
  void SleepMs(int milliseconds, std::stop_token) override {
    if (onSleep) onSleep(milliseconds);
  }
  std::function<void(int)> onSleep;
};

struct EngineRig {
  explicit EngineRig(std::uint32_t randomSeed = 1);

  // Magnitude `value` in the first bin of each band whose value is non-zero; every other bin 0.
  void SetBandBins(const float (&bandValues)[18]);
  // The whole total in one bin of band 1.
  void SetTotal(float total);

  ProcessState state;
  ControlStore store;
  Indicators indicators{state, store};
  ChannelState channels{state, store, indicators};
  FakeCapture capture;
  RecordingOutputs outputs{store};
  NoSleepClock clock;
  ScriptedHotkeyKeys keys;
  EngineSelectionOperations selectionOps{state, store, channels, indicators};
  Hotkeys hotkeys{state, store, keys, selectionOps};
  Engine engine;
};

}  // namespace glimmora
