#include "engine/engine_loop.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "core/control_ids.h"
#include "core/light_modes.h"
#include "engine/effect_file_message.h"
#include "engine/published_band_levels.h"
#include "engine/usb_brightness.h"
#include "engine/zero_thresholds.h"

namespace glimmora {
namespace {

constexpr int kDmxBandChannels = 9;
constexpr int kDmxOn = 255;
constexpr int kDmxOff = 0;
constexpr int kNoMode = static_cast<int>(LightMode::None);

}  // namespace

Engine::Engine(ProcessState& state, ControlStore& store, Capture& capture, Clock& clock, EngineOutputs& outputs,
               ChannelState& channels, Indicators& indicators, PassHotkeys& hotkeys, SelectionOperations& selectionOps,
               std::uint32_t randomSeed)
    : state_(state),
      store_(store),
      capture_(capture),
      clock_(clock),
      outputs_(outputs),
      channels_(channels),
      indicators_(indicators),
      modeStep_(state, store, channels, indicators, randomSeed),
      selectionOps_(selectionOps),
      hotkeys_(hotkeys),
      effects_(state, store, randomSeed ^ 0x9E3779B9u) {}

int Engine::Pass(std::stop_token stop) {
  OutputFrame frame;
  int mode = kNoMode;
  std::optional<EffectLine> line;
  {
    std::lock_guard pass(passMutex_);
    mode = store_.State(ModeCombo);
    line = Decide(mode, frame);
  }
  // Outside the pass lock, so that WaitForPassEnd never waits for the line's pauses.
  const bool soundCut = line && !ShowLine(*line, mode, stop);
  std::lock_guard pass(passMutex_);
  SendFrame(mode, frame);
  // Sound that stopped the line is handled by the next pass, at once.
  if (soundCut) return 0;
  if (!sounding_ || mode == kNoMode || darkOnsetPasses_ > 0) return kQuietSleepMs;
  return kSoundingSleepMs;
}

std::optional<EffectLine> Engine::Decide(int mode, OutputFrame& frame) {
  if (soundHoldCounter_ > 0) --soundHoldCounter_;
  effects_.CountDown();

  // Spectrum, then the band frame of this pass: [0..17] the band levels, [18] their total.
  inputLevel_ = InputLevelOf(capture_.Level());
  capture_.Spectrum(std::span<float, kSpectrumBins>(spectrumBuffer_.data(), kSpectrumBins));
  std::array<float, kSlots> bands;
  SumBands(std::span<const float, kSpectrumBins>(spectrumBuffer_.data(), kSpectrumBins), bands, keys_);
  sounding_ = !IsSilent(bands[kTotalSlot]);
  if (sounding_) {
    ScaleBands(bands, mode);
  } else {
    SilenceBands(bands);
  }
  // The clamp step: published once, held at the bar top, for the bar redraws of this pass and
  // for the other thread; the frame the mode and DMX use keeps its levels.
  PublishBandLevels(state_, bands);
  if (!sounding_) HandleSilentPass(mode);

  // The channels the mode decides from the band frame (the lamps change as they go); the
  // level meters' DMX values go into the pass's frame.
  channels_.BeginPass();
  if (!sounding_ && soundHoldCounter_ != 0) channels_.SetChannel(0, 0);
  const int aru = store_.State(AruBar);
  state_.AruValue.store(aru, std::memory_order_relaxed);  // for SavePreset
  if (sounding_) {
    if (mode > kNoMode) soundHoldCounter_ = kSoundHold;
    modeStep_.Run(mode, aru, inputLevel_, bands, frame);
    FollowOnset();
  } else {
    afterSilentPass_ = true;
    darkOnsetPasses_ = 0;
  }
  bandSnapshot_ = bands;
  // On the beat: with the switch on, music playing and a confident tempo, each beat steps
  // the effect; the beats are taken every pass so that each counts once.
  const BeatReading beat = beats_ != nullptr ? beats_->Take() : BeatReading{};
  beatMusicHold_ = sounding_ ? kBeatMusicHold : std::max(0, beatMusicHold_ - 1);
  const bool onBeat =
      state_.EffectBeat.load(std::memory_order_relaxed) != 0 && beatMusicHold_ > 0 && beat.tempo.confident;
  effects_.FollowBeat(onBeat, beat.beat);
  effects_.Select();
  if ((!sounding_ || mode == kNoMode) && soundHoldCounter_ == 0)
    return onBeat ? effects_.StepOnBeat() : effects_.Step();
  return std::nullopt;
}

void Engine::FollowOnset() {
  if (std::exchange(afterSilentPass_, false)) darkOnsetPasses_ = kDarkOnsetPasses;
  bool lit = false;
  for (int c = 1; c <= kChannelCount; ++c) lit = lit || state_.ChannelOn[c].load(std::memory_order_relaxed) != 0;
  darkOnsetPasses_ = lit ? 0 : std::max(darkOnsetPasses_ - 1, 0);
}

bool Engine::ShowLine(const EffectLine& line, int mode, std::stop_token stop) {
  for (int k = 1; k <= kChannelCount; ++k) {
    // Sound that would stop the effect stops the line: the rest of it must not follow the
    // sounding pass's lights. In mode 0 the effect plays on whatever the sound.
    if (k > 1 && mode != kNoMode && SoundArrived()) return false;
    const int on = line.on[k - 1];
    channels_.SetChannel(k, on);
    outputs_.Send(LineChannelFrame(k, on != 0 ? kDmxOn : kDmxOff));
    if (mode == kNoMode) {
      clock_.SleepMs(kChannelPauseMs, stop);
    } else if (SleepWhileSilent(kChannelPauseMs, stop)) {
      return false;
    }
  }
  return true;
}

bool Engine::SoundArrived() {
  capture_.Spectrum(std::span<float, kSpectrumBins>(spectrumBuffer_.data(), kSpectrumBins));
  std::array<float, kSlots> bands;
  KeyLevels keys;
  SumBands(std::span<const float, kSpectrumBins>(spectrumBuffer_.data(), kSpectrumBins), bands, keys);
  return !IsSilent(bands[kTotalSlot]);
}

void Engine::SendFrame(int mode, OutputFrame& frame) {
  // The output frame of the pass: lock LEDs (Num, Caps, Scroll Lock for low, mid, high), the
  // lamps, and the DMX band values, which also follow silence down to 0 while it holds
  // the channels off, so that they do not keep the last levels of the music while every lamp
  // is dark. In the level-meter modes the meter alone drives DMX 1..9, as the lamps show it.
  UpdateKeyFlags(keys_);
  if (store_.State(KeyboardToggle) == 1) frame.lockLeds = keys_.ledOn;
  ComposeLamps(frame);
  if (mode != kNoMode && !MeterOnDmx(mode) && (sounding_ || soundHoldCounter_ != 0)) ComposeDmxBandValues(frame);
  if (!frame.Empty()) outputs_.Send(frame);
  // Read here and used by the next pass's scaling, as the level control is meant to act: a
  // pass's levels follow the control as the previous pass found it (0 in the first pass).
  levelValue_ = store_.State(LevelBar);
  state_.LevelValue.store(levelValue_, std::memory_order_relaxed);  // for SavePreset
  hotkeys_.Step();
}

void Engine::Run(std::stop_token stop) {
  while (!stop.stop_requested()) {
    const int sleepMs = Pass(stop);
    // Outside the pass, so that the main thread never waits for the engine while the engine
    // waits for the message the main thread shows.
    if (EffectFileMessage* message = state_.EffectFileError.load()) message->WaitWhileShown(stop);
    if (!sounding_ && sleepMs > 0) {
      SleepWhileSilent(sleepMs, stop);
    } else {
      clock_.SleepMs(sleepMs, stop);
    }
  }
}

bool Engine::SleepWhileSilent(int milliseconds, std::stop_token stop) {
  // Samples that arrive during the sleep and sound end it: the pass that lights them starts at
  // once instead of up to a sleep later. Samples that stay silent change nothing: the passes
  // and the line's pauses keep their length, and the effects, which count passes, their speed.
  using std::chrono::steady_clock;
  const steady_clock::time_point deadline = steady_clock::now() + std::chrono::milliseconds(milliseconds);
  steady_clock::duration left = std::chrono::milliseconds(milliseconds);
  while (capture_.WaitForSamples(clock_, left, stop)) {
    if (SoundArrived()) return true;
    left = deadline - steady_clock::now();
    if (left <= steady_clock::duration::zero()) return false;
  }
  return false;
}

void Engine::WaitForPassEnd() { std::lock_guard pass(passMutex_); }

void Engine::ScaleBands(std::array<float, kSlots>& bands, int mode) {
  const int levelValue = levelValue_;
  gain_ = GainOf(bands[kTotalSlot]);
  const LightModeRow* row = FindLightMode(mode);
  const BandScaling scaling = row != nullptr ? row->scaling : BandScaling::GainOnly;
  for (int b = 0; b < kBandCount; ++b) {
    float level = bands[b] * static_cast<float>(gain_);
    switch (scaling) {
      case BandScaling::GainOnly:
        break;
      case BandScaling::SquareRootTimesLevel:
        level = std::sqrt(level) * static_cast<float>(levelValue);
        break;
      case BandScaling::TimesLevel:
        level = static_cast<float>(level * levelValue * 2.2);
        break;
    }
    bands[b] = level;
  }
  bands[kTotalSlot] = std::sqrt(bands[kTotalSlot]);
  for (float& level : keys_.level)
    level = std::sqrt(level * static_cast<float>(gain_)) * static_cast<float>(levelValue);
  wasSounding_ = true;
}

void Engine::SilenceBands(std::array<float, kSlots>& bands) {
  bands.fill(0.0f);
  keys_.level = {};
  keys_.peak = {};
}

void Engine::HandleSilentPass(int mode) {
  if (wasSounding_) {
    for (int b = 0; b < kBandCount; ++b) indicators_.DrawBandBar(b);
  }
  if (UsesStoredThresholds(mode) && state_.ThresholdsLoaded.load(std::memory_order_relaxed) == 0) {
    if (thresholdLoadRequest_) {
      thresholdLoadRequest_();
    } else {
      selectionOps_.LoadThresholds();
    }
  }
  if (!UsesStoredThresholds(mode) && wasSounding_) ZeroThresholds(store_);
  wasSounding_ = false;
}

void Engine::ComposeLamps(OutputFrame& frame) {
  // Paused at exit: the brightness stays unsent and the devices keep the all-off values.
  if (state_.OutputsPaused.load() != 0) return;
  frame.lamps = channels_.Lamps();
  frame.lamps->brightness = TakeUsbBrightness(state_, store_);
}

void Engine::ComposeDmxBandValues(OutputFrame& frame) {
  for (int c = 1; c <= kDmxBandChannels; ++c) frame.SetDmxLevel(c, bandSnapshot_[c - 1]);
}

}  // namespace glimmora
