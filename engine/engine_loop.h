// The engine loop: on every pass it reads the capture's level and spectrum, sums the 18 band
// levels and their total, decides silence, applies the gain and the level control, publishes
// the band levels clamped at the bar top, runs the light-music mode and the effect, sends the
// pass's output frame (lock-key LEDs, the lamps, the level meters' DMX values, DMX band
// values) to the outputs, runs the hotkeys, and then sleeps 5 or 50 ms (5 ms also while a
// sound that follows silence has lit nothing yet, see kDarkOnsetPasses). The pass alone sends
// to the outputs, and the outputs never wait for a device.
//
// An effect step line lights channels 1..18 one after another, each with its DMX value,
// kChannelPauseMs apart, before the pass's frame goes out; the pass lock is not held over
// those pauses. Between two channels the pass listens: sound that would stop the effect (any
// mode but 0) stops the line, the pass sends its frame and asks for no sleep, so the next,
// sounding pass comes at once. In those modes the pauses wait on the capture, so sound that
// arrives during one stops the line when it arrives rather than at the pause's end.
//
// Thread: Run and Pass belong to the engine thread (tests call Pass on their own thread).
// WaitForPassEnd may be called from any other thread; the engine thread is ended by a stop
// request to Run's token, and then joined.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

#include "core/clock.h"
#include "core/control_store.h"
#include "core/indicators.h"
#include "core/process_state.h"
#include "engine/channel_state.h"
#include "engine/effect_player.h"
#include "engine/engine_outputs.h"
#include "engine/list_selections.h"
#include "engine/mode_step.h"
#include "engine/output_frame.h"
#include "engine/pass_hotkeys.h"
#include "sound/band_analysis.h"
#include "sound/beat_source.h"
#include "sound/capture.h"

namespace glimmora {

class Engine {
 public:
  static constexpr int kQuietSleepMs = 5;
  static constexpr int kSoundingSleepMs = 50;
  // Passes after the last sounding pass of modes 1..5 during which silence keeps the
  // channels off before the effect may play (the counter is decremented first, hence 19).
  static constexpr std::int8_t kSoundHold = 20;
  // Passes after the last sounding pass during which the music still counts as playing for
  // running lights on the beat (at least a second in mode 0): the quiet between two drum hits
  // must not hand the effect back to its own speed.
  static constexpr int kBeatMusicHold = 200;
  // Sounding passes after silence that light nothing ask for the quiet sleep, this many at
  // most: the sound's first passes see only its first milliseconds (the spectrum spans 186 ms),
  // and the lights follow as soon as the mode lights a channel rather than a whole sounding
  // pass later.
  static constexpr int kDarkOnsetPasses = 10;
  // Pause after each channel of an effect line, so its 18 channels switch one after another.
  static constexpr int kChannelPauseMs = 4;

  Engine(ProcessState& state, ControlStore& store, Capture& capture, Clock& clock, EngineOutputs& outputs,
         ChannelState& channels, Indicators& indicators, PassHotkeys& hotkeys, SelectionOperations& selectionOps,
         std::uint32_t randomSeed);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // One pass without its sleep; returns the sleep the pass asks for in milliseconds. A stop
  // request ends the pauses of an effect line.
  int Pass(std::stop_token stop = {});
  // Pass and sleep (through the clock) until a stop is requested; after a pass that asked for
  // the effect-file error message, the engine stands still until the message has been
  // closed. A stop request ends the sleep and that wait at once, so the thread can be joined
  // without waiting for the GUI thread.
  void Run(std::stop_token stop);
  // Returns once no pass is deciding or sending its frame; a pass that starts afterwards, or
  // an effect line between the two, is not waited for. A frame sent after it returns was
  // composed after it returned.
  void WaitForPassEnd();
  // How a silent pass in a mode that uses the stored thresholds, while they are not loaded,
  // has them loaded: the program asks its main thread. Without a request set (tests,
  // benchmarks) the pass loads them itself, through the selection operations. Set before the
  // engine thread starts.
  void SetThresholdLoadRequest(std::function<void()> request) { thresholdLoadRequest_ = std::move(request); }
  // Where the beats come from for running lights on the beat; none: the effect always plays
  // at its own speed. Set before the engine thread starts; must outlive the engine.
  void SetBeatSource(BeatSource* beats) { beats_ = beats; }

  // What the last pass decided, for tests and benchmarks.
  bool LastPassSounding() const { return sounding_; }
  int Gain() const { return gain_; }
  std::int16_t InputLevel() const { return inputLevel_; }
  const KeyLevels& Keys() const { return keys_; }
  std::int8_t SoundHoldCounter() const { return soundHoldCounter_; }
  const std::array<float, kSlots>& BandSnapshot() const { return bandSnapshot_; }
  std::int8_t EffectChangeCounter() const { return effects_.EffectChangeCounter(); }

 private:
  // The pass up to the effect step: capture, bands, silence, mode step, effect selection and
  // step; returns the effect line to show.
  std::optional<EffectLine> Decide(int mode, OutputFrame& frame);
  // After a sounding pass's mode step: counts the dark passes of an onset.
  void FollowOnset();
  // Lights the line's channels one after another; false when sound stopped it.
  bool ShowLine(const EffectLine& line, int mode, std::stop_token stop);
  // A look at the capture between two channels of a line: true when the input sounds.
  bool SoundArrived();
  // A sleep in silence (after a silent pass, an effect line's pause in a mode the sound
  // drives), ended early by samples that sound; true when they ended it.
  bool SleepWhileSilent(int milliseconds, std::stop_token stop);
  // The pass after the effect step: lock LEDs, lamps, DMX band values, the frame sent,
  // the level control read, the hotkeys.
  void SendFrame(int mode, OutputFrame& frame);
  // The band frame of a sounding pass: gain, the mode's scaling, the square root of the total.
  void ScaleBands(std::array<float, kSlots>& bands, int mode);
  void SilenceBands(std::array<float, kSlots>& bands);
  // The bars fall to 0 after sound, and the thresholds follow the mode.
  void HandleSilentPass(int mode);
  // The channel states (and the USB brightness when due) for the devices.
  void ComposeLamps(OutputFrame& frame);
  // DMX channels 1..9 from the band levels, sent by the DMX device when they change or after
  // another writer (the effect, a level meter) has set the channel.
  void ComposeDmxBandValues(OutputFrame& frame);

  ProcessState& state_;
  ControlStore& store_;
  Capture& capture_;
  Clock& clock_;
  EngineOutputs& outputs_;
  ChannelState& channels_;
  Indicators& indicators_;
  ModeStep modeStep_;
  SelectionOperations& selectionOps_;
  PassHotkeys& hotkeys_;
  EffectPlayer effects_;
  std::function<void()> thresholdLoadRequest_;
  BeatSource* beats_ = nullptr;
  std::mutex passMutex_;  // held over each pass, never over a sleep or an effect line's pauses

  std::array<float, kSpectrumBins + 1> spectrumBuffer_{};
  std::array<float, kSlots> bandSnapshot_{};
  KeyLevels keys_;
  std::int16_t inputLevel_ = 0;
  int gain_ = 0;
  int levelValue_ = 0;  // LevelBar as the previous pass read it
  bool sounding_ = false;
  bool wasSounding_ = false;
  std::int8_t soundHoldCounter_ = 0;
  int beatMusicHold_ = 0;         // passes left during which the music counts as playing
  bool afterSilentPass_ = false;  // the last pass was silent
  int darkOnsetPasses_ = 0;       // quiet sleeps left to a sound that has lit nothing yet
};

}  // namespace glimmora
