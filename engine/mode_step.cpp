/*
 * Decides, on each call, which light channels are lit under the selected light mode. Run first
 * advances the ARU counter and then hands the pass to one mode routine. Manual, Auto and Random
 * compare each band level with a threshold and redraw that channel's bar under the indicators'
 * lock. LevelBar and LevelGroup instead follow a held peak of the capture level, raised before
 * each decision and lowered after it, and write DMX values into the frame. The ARU counter and the
 * peak carry over from one call to the next.
 */
#include "engine/mode_step.h"

#include "core/control_ids.h"
#include "core/light_modes.h"
#include "engine/published_band_levels.h"
#include "sound/band_analysis.h"

namespace glimmora {
namespace {

// Mode 5: the first fraction of the peak that the level exceeds gives the group's first channel.
struct LevelGroupStart {
  double fraction;
  int channel;
};
// The groups are scanned from the highest fraction down and the first match wins, so this order
// must stay descending; the starts 16, 13, …, 1 give groups of three that cover channels 1..18.
constexpr LevelGroupStart kLevelGroups[] = {{0.95, 16}, {0.8, 13}, {0.65, 10}, {0.5, 7}, {0.35, 4}, {0.1, 1}};

constexpr int kPeakFall = 18;
constexpr int kLevelBarSteps = 19;
constexpr int kDmxOn = 255;

}  // namespace

ModeStep::ModeStep(ProcessState& state, ControlStore& store, ChannelState& channels, Indicators& indicators,
                   std::uint32_t randomSeed)
    : state_(state), store_(store), channels_(channels), indicators_(indicators), random_(randomSeed) {}

void ModeStep::Run(int mode, int aru, std::int16_t inputLevel, std::array<float, kSlots>& bands, OutputFrame& frame) {
  // The counter advances before the mode is checked, so it also advances for None and unknown mode
  // numbers.
  UpdateAruCounter(aru);
  const std::optional<LightMode> known = KnownLightMode(mode);
  if (!known) return;
  switch (*known) {
    case LightMode::None:
      break;
    case LightMode::Manual:
      Manual(bands);
      break;
    case LightMode::Auto:
      Auto(bands);
      break;
    case LightMode::Random:
      Random(bands);
      break;
    case LightMode::LevelBar:
      LevelBar(inputLevel, frame);
      break;
    case LightMode::LevelGroup:
      LevelGroup(inputLevel, frame);
      break;
  }
}

void ModeStep::Manual(const std::array<float, kSlots>& bands) {
  for (int c = 1; c <= kChannelCount; ++c) {
    const int threshold = store_.State(ThresholdBarId(c));
    auto unit = indicators_.LockUnit();
    channels_.SetChannel(c, bands[c - 1] > threshold ? 1 : 0);
    indicators_.DrawBandBar(c - 1);
  }
}

// With aru 3 the counter runs 1, 2, 0, 1, 2, 0, so it is zero on every third pass; with aru 1 or
// less it is zero on every pass.
void ModeStep::UpdateAruCounter(int aru) {
  ++aruCounter_;
  if (aruCounter_ >= aru) aruCounter_ = 0;
}

void ModeStep::Auto(const std::array<float, kSlots>& bands) {
  for (int c = 1; c <= kChannelCount; ++c) {
    const int id = ThresholdBarId(c);
    const float level = bands[c - 1];
    auto unit = indicators_.LockUnit();
    if (level > store_.State(id)) {
      store_.SetState(id, NearestInt(level));
      channels_.SetChannel(c, 1);
    } else {
      channels_.SetChannel(c, 0);
      // A band at or below its threshold resets the threshold to one above its own level on a
      // zero-counter pass: a threshold of 20 with level 12.4 becomes NearestInt(13.4), which is
      // 13.
      if (aruCounter_ == 0) store_.SetState(id, NearestInt(static_cast<double>(level) + 1.0));
    }
    indicators_.DrawBandBar(c - 1);
  }
}

void ModeStep::Random(std::array<float, kSlots>& bands) {
  // The threshold is 26..39 and the levels are 0..40, so on average fewer than half of the
  // channels light.
  const int threshold = 26 + RandomUpTo(13);
  for (int b = 0; b < kChannelCount; ++b) {
    const auto level = static_cast<float>(RandomUpTo(40));
    bands[b] = level;
    PublishBandLevel(state_, b, level);  // for the bar redraw
    auto unit = indicators_.LockUnit();
    channels_.SetChannel(b + 1, level > static_cast<float>(threshold) ? 1 : 0);
    indicators_.DrawBandBar(b);
  }
}

void ModeStep::LevelGroup(std::int16_t inputLevel, OutputFrame& frame) {
  RaisePeak(inputLevel);
  int start = 0;
  for (const LevelGroupStart& group : kLevelGroups) {
    // With a peak of 1000 and a level of 700, 950 and 800 fail and 650 passes, so channels 10..12
    // light and all the others go off.
    if (inputLevel > NearestInt(levelPeak_ * group.fraction)) {
      start = group.channel;
      break;
    }
  }
  for (int c = 1; c < start; ++c) SetChannelAndDmx(c, 0, frame);
  // With start 0 the first call is the all-channels form; channels 3..18 go off again below.
  for (int c = start; c <= start + 2; ++c) channels_.SetChannel(c, 1);
  for (int c = start; c <= start + 2; ++c) frame.SetDmx(c, kDmxOn);
  for (int c = start + 3; c <= kChannelCount; ++c) SetChannelAndDmx(c, 0, frame);
  LowerPeak();
}

void ModeStep::LevelBar(std::int16_t inputLevel, OutputFrame& frame) {
  RaisePeak(inputLevel);
  // The +1 keeps step at least 1 when the peak is below 19, including 0. It also keeps lit at or
  // below 18 for any level up to the peak: a peak of 380 gives step 21, so a level of 380 lights
  // 18 channels and a level of 200 lights 9.
  const int step = levelPeak_ / kLevelBarSteps + 1;
  const int lit = inputLevel / step;
  for (int c = 1; c <= kChannelCount; ++c) SetChannelAndDmx(c, lit >= c ? 1 : 0, frame);
  LowerPeak();
}

void ModeStep::RaisePeak(std::int16_t inputLevel) {
  if (levelPeak_ < inputLevel) levelPeak_ = inputLevel;
}

void ModeStep::LowerPeak() {
  // A peak of 18 or less stays where it is, so a peak of 20 falls to 2 and then holds at 2.
  if (levelPeak_ > kPeakFall) levelPeak_ = static_cast<std::int16_t>(levelPeak_ - kPeakFall);
}

void ModeStep::SetChannelAndDmx(int channel, int on, OutputFrame& frame) {
  channels_.SetChannel(channel, on);
  frame.SetDmx(channel, on != 0 ? kDmxOn : 0);
}

// The distribution's range is closed, so n itself can come out.
int ModeStep::RandomUpTo(int n) { return std::uniform_int_distribution<int>(0, n)(random_); }

}  // namespace glimmora
