#include "engine/list_selections.h"

#include <cstdint>
#include <mutex>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/light_modes.h"
#include "core/process_state.h"

namespace glimmora {
void ApplyModeSelection(ProcessState& state, SelectionOperations& ops, int mode) {
  state.LightMode = static_cast<std::int8_t>(mode);
  ops.SetChannel(0, 0);
  if (UsesStoredThresholds(state.LightMode)) {
    if (state.ThresholdsLoaded == 0) ops.LoadThresholds();
  } else {
    ops.ZeroThresholds();
  }
  if (state.ThresholdsLoaded == 1) {
    ops.SaveThresholds();
    state.ThresholdsLoaded = 0;
  }
  ops.ClearBandLevels();
}

// A list without a selection (an event of an empty list) keeps the last valid EffectIndex,
// so that -1 never reaches the preset.
void ApplyEffectSelection(ProcessState& state, const ControlStore& store, SelectionOperations& ops, int index) {
  if (index >= 0) state.EffectIndex = static_cast<std::int8_t>(index);
  ops.SetChannel(0, 0);
  if (index == store.ItemCount(EffectCombo) - 1) {
    ops.LoadEffect("None");
  } else {
    ops.LoadEffect(store.ItemText(EffectCombo, index));
  }
}

void ApplyPresetSelection(ProcessState& state, const ControlStore& store, SelectionOperations& ops) {
  std::string name = store.Text(PresetCombo);
  {
    std::lock_guard lock(state.namesMutex);
    if (name == state.PresetName) return;
  }
  // The current settings go into the file of the preset being left.
  ops.SavePreset();
  {
    std::lock_guard lock(state.namesMutex);
    state.PresetName = std::move(name);
  }
  ops.LoadPreset();
  if (!UsesStoredThresholds(state.LightMode)) {
    ops.ZeroThresholds();
  } else {
    ops.LoadThresholds();
  }
  ops.SetChannel(0, 0);
  ops.ClearBandLevels();
}

}  // namespace glimmora
