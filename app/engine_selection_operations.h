// The list selections' operations as the engine thread runs them: straight on the channel
// state, the indicators, the threshold and preset files and the effect library in force
// (loads never read the effect file; only a preset naming another effect file reads it).
//
// Thread: the engine thread (the hotkeys).
#pragma once

#include "engine/list_selections.h"

namespace glimmora {

struct ProcessState;
class ControlStore;
class ChannelState;
class Indicators;

class EngineSelectionOperations : public SelectionOperations {
 public:
  EngineSelectionOperations(ProcessState& state, ControlStore& store, ChannelState& channels, Indicators& indicators);

  void SetChannel(int channel, int on) override;
  void ClearBandLevels() override;
  void ZeroThresholds() override;
  void LoadThresholds() override;
  void SaveThresholds() override;
  void LoadPreset() override;
  void SavePreset() override;
  void LoadEffect(const std::string& name) override;
  void ListEffects() override;

 private:
  ProcessState& state_;
  ControlStore& store_;
  ChannelState& channels_;
  Indicators& indicators_;
};

}  // namespace glimmora
