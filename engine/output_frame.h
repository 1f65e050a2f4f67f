// What one engine step hands to the devices: what the lamps show (the channel states after
// the invert option, the channels switched on during the pass, and the USB brightness and
// step when they are due), the three lock-key LEDs and DMX channel values; the DMX device
// keeps what it has sent and drops the band levels that have not changed
// (devices/dmx_shadow.h). Each device makes
// its own bytes of them (devices/). A part left empty leaves its devices alone. An effect
// line's channels, lit one after another, are a sequence of frames of one DMX change each.
//
// Thread: built on the engine thread; copied to the device senders' threads.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "core/process_state.h"

namespace glimmora {

// The USB controller's brightness (0..15) and step (0..255), sent with a pass after a bar has
// moved or a controller has come back.
struct UsbBrightness {
  int brightness;
  int step;
};

struct LampFrame {
  // ChannelOn after the pass: [0] the all-channels entry, 1..18 the channels; 0 or 1.
  std::array<std::uint8_t, kSlots> on{};
  // Bit k: channel k was switched on since the pass began (a channel switched on and off
  // again within the pass counts).
  std::uint32_t switchedOn = 0;
  std::optional<UsbBrightness> brightness;
};

struct DmxChange {
  int channel;
  int value;  // the raw DMX value, 0..255
  // A band level's value (SetDmxLevel): the level it was made from.
  std::optional<float> level = std::nullopt;
};

struct OutputFrame {
  static constexpr int kMaxDmxChanges = 32;

  std::optional<LampFrame> lamps;
  std::optional<std::array<int, 3>> lockLeds;  // Num, Caps, Scroll Lock: 1 on, 0 off
  std::array<DmxChange, kMaxDmxChanges> dmx{};
  int dmxCount = 0;

  // A channel already in the frame takes the new value in its place; a new channel beyond
  // kMaxDmxChanges distinct ones is dropped (the engine uses channels 0..19 only).
  void SetDmx(int channel, int value);
  // The same for a band level, as the value DmxValueOf(NearestInt(level)); the DMX device
  // sends it only when the level differs from the last level sent on the channel, or when a
  // SetDmx value has been sent on the channel since.
  void SetDmxLevel(int channel, float level);
  bool Empty() const { return !lamps && !lockLeds && dmxCount == 0; }
};

// The frame of one channel of an effect line: just its DMX value.
OutputFrame LineChannelFrame(int channel, int value);

// The engine's DMX level as a raw DMX value: 20 per unit, at most 255, never below 0.
int DmxValueOf(int level);

// The frame sent in place of an older one not yet sent and a newer one: the newer parts win,
// an older part the newer frame lacks is kept (the USB brightness included), and the DMX
// changes of both are kept, the newer value winning for a channel in both.
OutputFrame MergeFrames(const OutputFrame& older, OutputFrame newer);

}  // namespace glimmora
