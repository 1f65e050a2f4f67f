#include "engine/list_selections.h"

#include <mutex>
#include <string>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/light_modes.h"
#include "core/process_state.h"

namespace glimmora {
namespace {

// The effect of item `index`; the last item (random effects) loads "None".
void LoadEffectOfItem(const ControlStore& store, SelectionOperations& ops, int index) {
  if (index == store.ItemCount(EffectCombo) - 1) {
    ops.LoadEffect("None");
  } else {
    ops.LoadEffect(store.ItemText(EffectCombo, index));
  }
}

std::string EffectFileNameOf(const ProcessState& state) {
  std::lock_guard lock(state.namesMutex);
  return state.EffectFileName;
}

}  // namespace

void ApplyModeSelection(ProcessState& state, SelectionOperations& ops, int mode) {
  ops.SetChannel(0, 0);
  if (UsesStoredThresholds(mode)) {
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

// A selection that names no item (an event of an empty list) loads as no selection would,
// and stays for the preset.
void ApplyEffectSelection(const ControlStore& store, SelectionOperations& ops) {
  const int selected = store.State(EffectCombo);
  const bool named = selected >= 0 && selected < store.ItemCount(EffectCombo);
  ops.SetChannel(0, 0);
  LoadEffectOfItem(store, ops, named ? selected : -1);
}

void ApplyPresetSelection(ProcessState& state, ControlStore& store, SelectionOperations& ops) {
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
  const std::string effectFileBefore = EffectFileNameOf(state);
  ops.LoadPreset();
  if (!UsesStoredThresholds(store.State(ModeCombo))) {
    ops.ZeroThresholds();
  } else {
    ops.LoadThresholds();
  }
  ops.SetChannel(0, 0);
  ops.ClearBandLevels();
  if (EffectFileNameOf(state) != effectFileBefore) ops.ListEffects();
  LoadEffectOfItem(store, ops, store.State(EffectCombo));
}

}  // namespace glimmora
