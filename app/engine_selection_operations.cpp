/*
 * Implements SelectionOperations for the engine thread. Each call goes straight to the channel
 * state, the indicators, or a free function of the same name. The glimmora:: qualification selects
 * that free function rather than calling the member again.
 */
#include "app/engine_selection_operations.h"

#include "core/indicators.h"
#include "engine/channel_state.h"
#include "engine/effects.h"
#include "engine/zero_thresholds.h"
#include "settings/presets.h"
#include "settings/thresholds.h"

namespace glimmora {

// Only references are kept, so all four objects must outlive this one. AppContext's members are
// never destroyed, so they do.
EngineSelectionOperations::EngineSelectionOperations(ProcessState& state, ControlStore& store, ChannelState& channels,
                                                     Indicators& indicators)
    : state_(state), store_(store), channels_(channels), indicators_(indicators) {}

void EngineSelectionOperations::SetChannel(int channel, int on) { channels_.SetChannel(channel, on); }

void EngineSelectionOperations::ClearBandLevels() { indicators_.ClearBandLevels(); }

void EngineSelectionOperations::ZeroThresholds() { glimmora::ZeroThresholds(store_); }

// Loads take the process state as well as the store. Saving thresholds needs only the store.
void EngineSelectionOperations::LoadThresholds() { glimmora::LoadThresholds(state_, store_); }

void EngineSelectionOperations::SaveThresholds() { glimmora::SaveThresholds(store_); }

void EngineSelectionOperations::LoadPreset() { glimmora::LoadPreset(state_, store_); }

void EngineSelectionOperations::SavePreset() { glimmora::SavePreset(state_, store_); }

void EngineSelectionOperations::LoadEffect(const std::string& name) {
  glimmora::LoadListedEffect(state_, store_, name);
}

void EngineSelectionOperations::ListEffects() { glimmora::ListEffects(state_, store_); }

}  // namespace glimmora
