// The engine's part of the running-lights effects: the random choice of an effect while the
// last item of EffectCombo is selected, and the effect step that shows the loaded effect's
// lines one after another. Its counters live for the whole run and are never reset (not
// when another effect is loaded, sound returns or the speed bar moves).
//
// Thread: the engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <random>

#include "core/control_store.h"
#include "core/effect_line_list.h"
#include "core/process_state.h"
#include "engine/channel_state.h"
#include "engine/clock.h"
#include "engine/engine_outputs.h"

namespace glimmora {

class EffectPlayer {
 public:
  // Passes between two random choices.
  static constexpr std::int8_t kRandomChangePasses = 70;
  // Pause after each channel of a step line, so its 18 channels switch one after another.
  static constexpr int kChannelPauseMs = 4;

  EffectPlayer(ProcessState& state, ControlStore& store, ChannelState& channels, EngineOutputs& outputs, Clock& clock,
               std::uint32_t randomSeed);

  // Top of every pass: EffectChangeCounter falls by 1 while above 0.
  void CountDown();
  // Every pass: with the last item selected and the counter at 0, loads an item chosen at
  // random from the second to the last but one. Fewer than three items give no choice.
  void Select();
  // A pass that lets the effect play: waits out a delay line's pause, then the speed's
  // count-down, then shows the next line (a step line sets channels 1..18 and their DMX
  // values; a delay line starts a pause). An empty list leaves the channels as they are.
  // True when a step line was shown, that is when DMX channels 1..18 were set.
  bool Step();

  std::int8_t EffectChangeCounter() const { return effectChangeCounter_; }

 private:
  // Takes the list LoadEffect put in force since the last look, positioned on its last line.
  void TakeReplacedList();

  ProcessState& state_;
  ControlStore& store_;
  ChannelState& channels_;
  EngineOutputs& outputs_;
  Clock& clock_;
  std::mt19937 random_;

  std::shared_ptr<const EffectLineList::Lines> lines_;
  std::uint64_t generation_ = 0;  // of lines_; 0 until a list was taken
  int position_ = -1;             // index of the line shown last; the list's last line after a load
  std::int8_t stepCountdown_ = 0;
  std::int32_t pauseCounter_ = 0;
  std::int8_t effectChangeCounter_ = 0;
};

}  // namespace glimmora
