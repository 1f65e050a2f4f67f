/*
 * Keeps each channel's on state in ProcessState after the invert option, and records as a bitmask
 * which channels were switched on during the current engine pass. Lamps copies both for the
 * outputs.
 */
#include "engine/channel_state.h"

#include "core/control_ids.h"

namespace glimmora {

ChannelState::ChannelState(ProcessState& state, ControlStore& store, Indicators& indicators)
    : state_(state), store_(store), indicators_(indicators) {}

void ChannelState::SetChannel(int channel, int on) {
  if (channel < 0 || channel >= kSlots) return;
  on = on != 0 ? 1 : 0;
  // With InvertToggle at 1, SetChannel(3, 5) stores 0.
  if (store_.State(InvertToggle) == 1) on = 1 - on;
  // The state and its lamp change together, so the other thread's redraws never show a lamp
  // that disagrees with ChannelOn.
  auto unit = indicators_.LockUnit();
  if (channel == 0) {
    // The all-channels form also sets slot 0 but records nothing in switchedOn_, so a main-thread
    // SetChannel(0, 0) leaves the engine's pass alone.
    for (std::atomic<int>& c : state_.ChannelOn) c.store(on, std::memory_order_relaxed);
  } else {
    state_.ChannelOn[channel].store(on, std::memory_order_relaxed);
    // Channels 1..18 fit within the 32 bits.
    if (on != 0) switchedOn_.fetch_or(1u << channel, std::memory_order_relaxed);
  }
  indicators_.DrawChannelLed(channel, on);
}

void ChannelState::BeginPass() { switchedOn_.store(0, std::memory_order_relaxed); }

std::uint32_t ChannelState::SwitchedOn() const { return switchedOn_.load(std::memory_order_relaxed); }

LampFrame ChannelState::Lamps() const {
  LampFrame lamps;
  for (int k = 0; k < kSlots; ++k) lamps.on[k] = state_.ChannelOn[k].load(std::memory_order_relaxed) != 0 ? 1 : 0;
  lamps.switchedOn = SwitchedOn();
  return lamps;
}

}  // namespace glimmora
