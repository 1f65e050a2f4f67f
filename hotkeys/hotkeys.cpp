#include "hotkeys/hotkeys.h"

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/light_modes.h"
#include "core/process_state.h"

namespace glimmora {
namespace {

// The item after `index`; the last item, no selection or an index past the end give item 0.
int NextItem(int index, int count) { return index >= 0 && index + 1 < count ? index + 1 : 0; }

}  // namespace

Hotkeys::Hotkeys(ProcessState& state, ControlStore& store, HotkeyKeys& keys, SelectionOperations& ops)
    : state_(state), store_(store), keys_(keys), ops_(ops) {}

void Hotkeys::Step() {
  const HeldKeys keys = keys_.Read();
  for (int n = 0; n < keys.presses[0]; ++n) NextPreset();
  for (int n = 0; n < keys.presses[1]; ++n) NextMode();
  for (int n = 0; n < keys.presses[2]; ++n) NextEffect();
}

// An empty preset list has nothing to switch to; switching would only save the current
// preset under an empty name.
void Hotkeys::NextPreset() {
  const int count = store_.ItemCount(PresetCombo);
  if (count == 0) return;
  store_.SetState(PresetCombo, NextItem(store_.State(PresetCombo), count));
  ApplyPresetSelection(state_, store_, ops_);
}

void Hotkeys::NextMode() {
  const int mode = NextItem(store_.State(ModeCombo), kLightModeCount);
  store_.SelectNumber(ModeCombo, mode);
  ApplyModeSelection(state_, ops_, mode);
}

void Hotkeys::NextEffect() {
  const int count = store_.ItemCount(EffectCombo);
  if (count == 0) return;
  store_.SelectNumber(EffectCombo, NextItem(store_.State(EffectCombo), count));
  ApplyEffectSelection(store_, ops_);
  ops_.ClearBandLevels();
}

}  // namespace glimmora
