// What one engine step hands to the devices: the USB port bytes (with brightness and step when
// they are due), the parallel port's data and control registers, the three lock-key LEDs and
// DMX channel changes. A part left empty leaves its device alone.
//
// Thread: built on the engine thread; copied to the device senders' threads.
#pragma once

#include <array>
#include <optional>

namespace glimmora {

// The USB controller's brightness (0..15) and step (0..255), sent with a pass after a bar has
// moved or a controller has come back.
struct UsbBrightness {
  int brightness;
  int step;
};

struct UsbPortFrame {
  int c;
  int b;
  int d;
  std::optional<UsbBrightness> brightness;
};

struct LptFrame {
  int data;     // register 888
  int control;  // register 890
};

struct DmxChange {
  int channel;
  int value;  // the raw DMX value, 0..255
};

struct OutputFrame {
  static constexpr int kMaxDmxChanges = 32;

  std::optional<UsbPortFrame> usb;
  std::optional<LptFrame> lpt;
  std::optional<std::array<int, 3>> lockLeds;  // Num, Caps, Scroll Lock: 1 on, 0 off
  std::array<DmxChange, kMaxDmxChanges> dmx{};
  int dmxCount = 0;
  // One channel of an effect line, lit one after another: its DMX value may wait for the DMX
  // device's next frame, while a pass's frame goes out at once.
  bool staggered = false;

  // A channel already in the frame takes the new value in its place; a new channel beyond
  // kMaxDmxChanges distinct ones is dropped (the engine uses channels 0..19 only).
  void SetDmx(int channel, int value);
  bool Empty() const { return !usb && !lpt && !lockLeds && dmxCount == 0; }
};

// The frame of one channel of an effect line: just one DMX change, staggered.
OutputFrame LineChannelFrame(int channel, int value);

// The engine's DMX level as a raw DMX value: 20 per unit, at most 255, never below 0.
int DmxValueOf(int level);

// The frame sent in place of an older one not yet sent and a newer one: the newer parts win,
// an older part the newer frame lacks is kept (USB brightness included), and the DMX changes
// of both are kept, the newer value winning for a channel in both; staggered only when both are.
OutputFrame MergeFrames(const OutputFrame& older, OutputFrame newer);

}  // namespace glimmora
