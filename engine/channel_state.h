// Channel state: SetChannel switches a light channel on or off (after the invert option),
// records it in ChannelOn, notes the channels switched on since the pass began and redraws
// its lamp; Lamps hands the states on to the outputs (devices/ turn them into port bytes).
//
// Thread: SetChannel may be called from the engine thread and the main thread; the main
// thread only uses the all-channels form SetChannel(0, 0), which leaves the switched-on
// channels alone. BeginPass and Lamps belong to the engine thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/control_store.h"
#include "core/indicators.h"
#include "core/process_state.h"
#include "engine/output_frame.h"

namespace glimmora {

class ChannelState {
 public:
  ChannelState(ProcessState& state, ControlStore& store, Indicators& indicators);

  // Channel 1..18, or 0 for all channels; 19 and above (and negative numbers) are ignored.
  // `on` is 0 or non-zero; ChannelOn stores 0/1 after the invert option.
  void SetChannel(int channel, int on);
  // Forgets the channels switched on; the engine calls it at the start of every pass.
  void BeginPass();
  // Bit k: channel k (1..18) was switched on since BeginPass.
  std::uint32_t SwitchedOn() const;
  // ChannelOn and the channels switched on, as the outputs take them.
  LampFrame Lamps() const;

 private:
  ProcessState& state_;
  ControlStore& store_;
  Indicators& indicators_;
  // Written on the engine thread only; atomic so that any reader sees a whole value.
  std::atomic<std::uint32_t> switchedOn_{0};
};

}  // namespace glimmora
