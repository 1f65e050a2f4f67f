// The USB controller's three port bytes: each of its 18 output pins shows the channel its
// PinCombo list selects, as one bit of port B, C or D, behind the port's tag in the two top
// bits of the byte (the controller's command protocol).
//
// Thread: pure functions; PinSelectionOf reads the store, which any thread may do.
#pragma once

#include <array>
#include <cstdint>

#include "core/control_ids.h"
#include "core/control_store.h"
#include "core/process_state.h"

namespace glimmora {

// Port tags of the USB command protocol.
inline constexpr int kUsbTagC = 0;
inline constexpr int kUsbTagB = 64;
inline constexpr int kUsbTagD = 128;

struct UsbPortBytes {
  int c;
  int b;
  int d;
};

// The selected item of each PinCombo list, pins 1..18: the channel (0..18) the pin shows,
// or a value outside 0..18 when the list has no valid selection.
using PinSelection = std::array<int, kChannelCount>;

PinSelection PinSelectionOf(const ControlStore& store);

// The bytes for channel states 0..18 (0 or 1; [0] is the all-channels entry, which pins on
// item 0 show); a pin without a valid selection sends 0.
UsbPortBytes UsbPortBytesOf(const std::array<std::uint8_t, kSlots>& channels, const PinSelection& pins);

}  // namespace glimmora
