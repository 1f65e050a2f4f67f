/*
 * Moves the manual thresholds between the settings file and the threshold bars. Loading sets bar k
 * from key frk and marks the thresholds loaded; saving writes them back only in a mode that uses
 * stored thresholds.
 */
#include "settings/thresholds.h"

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/light_modes.h"
#include "core/process_state.h"
#include "settings/preference_store.h"
#include "settings/setting_keys.h"

namespace glimmora {

void LoadThresholds(ProcessState& state, ControlStore& store) {
  PreferenceFile file(kSettingsFile);
  if (!file.Opened()) return;
  for (int k = 1; k <= kChannelCount; ++k) store.SetState(ThresholdBarId(k), ReadNumber(file, NumberedKey("fr", k)));
  file.Close();
  // Reached only after every bar was read, so a file that fails to open leaves this flag as it
  // was.
  state.ThresholdsLoaded = 1;
}

void SaveThresholds(const ControlStore& store) {
  if (!UsesStoredThresholds(store.State(ModeCombo))) return;
  PreferenceFile file(kSettingsFile);
  for (int k = 1; k <= kChannelCount; ++k) WriteNumber(file, NumberedKey("fr", k), store.State(ThresholdBarId(k)));
}

}  // namespace glimmora
