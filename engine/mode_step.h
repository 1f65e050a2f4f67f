// The light-music modes' step (core/light_modes.h): in every sounding pass the mode decides
// which of the 18 channels are lit. Manual: the stored thresholds; Auto: thresholds that
// follow the bands; Random: random levels; LevelBar: a bar graph of the capture level;
// LevelGroup: a group of three channels chosen by the capture level. None and a number
// without a mode decide nothing.
//
// Thread: the engine thread. The main thread may write the threshold bars and clear BandLevels
// meanwhile; the decisions follow the pass's own band levels, the bars show what they find.
#pragma once

#include <array>
#include <cstdint>
#include <random>

#include "core/control_store.h"
#include "core/indicators.h"
#include "core/process_state.h"
#include "engine/channel_state.h"
#include "engine/output_frame.h"

namespace glimmora {

class ModeStep {
 public:
  ModeStep(ProcessState& state, ControlStore& store, ChannelState& channels, Indicators& indicators,
           std::uint32_t randomSeed);

  // The decisions of `mode` for the pass's band levels bands[0..17] and capture level, with
  // the pass's ARU value (the auto thresholds fall every aru-th pass). The bars it redraws
  // show BandLevels, which hold the same levels. Random replaces bands[0..17] and
  // BandLevels[0..17] by its random levels. The level meters put their DMX values into the
  // pass's frame.
  void Run(int mode, int aru, std::int16_t inputLevel, std::array<float, kSlots>& bands, OutputFrame& frame);

  int AruCounter() const { return aruCounter_; }
  std::int16_t LevelPeak() const { return levelPeak_; }
  void SetLevelPeak(std::int16_t peak) { levelPeak_ = peak; }

 private:
  void Manual(const std::array<float, kSlots>& bands);
  void UpdateAruCounter(int aru);
  void Auto(const std::array<float, kSlots>& bands);
  void Random(std::array<float, kSlots>& bands);
  void LevelGroup(std::int16_t inputLevel, OutputFrame& frame);
  void LevelBar(std::int16_t inputLevel, OutputFrame& frame);
  void RaisePeak(std::int16_t inputLevel);
  void LowerPeak();
  void SetChannelAndDmx(int channel, int on, OutputFrame& frame);
  int RandomUpTo(int n);

  ProcessState& state_;
  ControlStore& store_;
  ChannelState& channels_;
  Indicators& indicators_;
  std::mt19937 random_;
  int aruCounter_ = 0;
  // The held peak of the capture level for modes 4 and 5: it only grows with the level and
  // falls by 18 in each of their sounding passes; never reset.
  std::int16_t levelPeak_ = 0;
};

}  // namespace glimmora
