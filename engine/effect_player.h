// The engine's part of the running-lights effects: the random choice of an effect of the
// effect library while its last item is selected, and the effect step that shows the loaded
// effect's lines one after another. Its counters live for the whole run and are never reset
// (not when another effect is loaded, sound returns or the speed bar moves).
//
// While the effect follows the beat (the switch "on the beat" is on, music plays and the
// tempo is confident), each beat shows the next step line at once and the random choice
// counts beats instead of passes; without a confident beat it plays at its own speed.
//
// A step line is not shown here: it is handed back to the pass, which lights its channels one
// after another (engine/engine_loop.h).
//
// Thread: the engine thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/effect_line_list.h"
#include "core/process_state.h"

namespace glimmora {

// A step line to show: on[k - 1] is channel k's state (1 on, 0 off), for channels 1..18.
struct EffectLine {
  std::array<int, kChannelCount> on{};
};

class EffectPlayer {
 public:
  // Passes between two random choices.
  static constexpr std::int8_t kRandomChangePasses = 70;
  // Beats between two random choices while the effect follows the beat.
  static constexpr std::int8_t kRandomChangeBeats = 16;
  EffectPlayer(ProcessState& state, ControlStore& store, std::uint32_t randomSeed);

  // Top of every pass: EffectChangeCounter falls by 1 while above 0, unless the effect
  // follows the beat.
  void CountDown();
  // Every pass, before Select: whether the effect follows the beat in this pass, and whether
  // a beat fell since the previous pass. While it follows, EffectChangeCounter falls by 1 on
  // each beat; on taking up the beat it is cut to at most kRandomChangeBeats.
  void FollowBeat(bool following, bool beat);
  // Every pass: with the last item of the effect library in force selected (EffectCombo's
  // selection) and the counter at 0, loads an item of the library chosen at random from the
  // second to the last but one. Fewer than three items give no choice; no file is read.
  void Select();
  // A pass that lets the effect play: waits out a delay line's pause, then the speed's
  // count-down, then takes the next line (a step line is returned, to set channels 1..18 and
  // their DMX values; a delay line starts a pause). An empty list returns nothing, so the
  // channels stay as they are.
  std::optional<EffectLine> Step();
  // A pass that lets the effect play while it follows the beat: on a beat, returns the next
  // step line at once (delay lines and the speed's count-down do not hold it back; their
  // counters keep their values for when the beat is lost); between beats the lights hold.
  std::optional<EffectLine> StepOnBeat();

  std::int8_t EffectChangeCounter() const { return effectChangeCounter_; }

 private:
  // Takes the list a load put in force since the last look, positioned on its last line.
  void TakeReplacedList();
  static EffectLine LineOf(const std::string& line);

  ProcessState& state_;
  ControlStore& store_;
  std::mt19937 random_;

  std::shared_ptr<const EffectLineList::Lines> lines_;
  std::uint64_t generation_ = 0;  // of lines_; 0 until a list was taken
  int position_ = -1;             // index of the line shown last; the list's last line after a load
  std::int8_t stepCountdown_ = 0;
  std::int32_t pauseCounter_ = 0;
  std::int8_t effectChangeCounter_ = 0;
  bool following_ = false;  // the effect follows the beat in this pass
  bool beat_ = false;       // a beat fell since the previous pass
};

}  // namespace glimmora
