// What a new selection in the mode, effect or preset list does, as one sequence that both the
// event loop's list commands and the engine's hotkeys run, so that the two leave the
// channels, the thresholds and ThresholdsLoaded alike.
//
// Thread: whichever thread selected the item (main thread for the commands, engine thread
// for the hotkeys); the operations are given by the caller.
#pragma once

#include <string>

namespace glimmora {

struct ProcessState;
class ControlStore;

// The operations the selection sequences call.
class SelectionOperations {
 public:
  virtual ~SelectionOperations() = default;

  virtual void SetChannel(int channel, int on) = 0;
  virtual void ClearBandLevels() = 0;
  virtual void ZeroThresholds() = 0;
  virtual void LoadThresholds() = 0;
  virtual void SaveThresholds() = 0;
  virtual void LoadPreset() = 0;
  virtual void SavePreset() = 0;
  virtual void LoadEffect(const std::string& name) = 0;
  // Reads EffectFileName into the effect library and fills EffectCombo with its names
  // (engine/effects.h).
  virtual void ListEffects() = 0;
};

// After `mode` was selected in ModeCombo: all channels off; mode 1 loads the thresholds unless they are loaded,
// any other mode zeroes them; thresholds loaded since the last write are written back
// (only in mode 1) and marked unloaded; the band levels are cleared.
void ApplyModeSelection(ProcessState& state, SelectionOperations& ops, int mode);

// After an item was selected in EffectCombo (its selection is the effect item in force): all
// channels off, and the effect of that item loaded; the last item (random effects) loads
// "None".
void ApplyEffectSelection(const ControlStore& store, SelectionOperations& ops);

// Switches to the preset named by PresetCombo's text unless it is PresetName already: the
// settings in force go into the preset being left, the new one is loaded with its
// thresholds (mode 1) or zeroed thresholds, all channels off, band levels cleared. The
// preset selects its effect item in EffectCombo, which is loaded, so that the list shows
// what plays and the next effect hotkey steps from there; a preset naming another effect
// file has the list filled from that file first.
void ApplyPresetSelection(ProcessState& state, ControlStore& store, SelectionOperations& ops);

}  // namespace glimmora
