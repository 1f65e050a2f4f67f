/*
 * Maps each of the 18 pins to one bit of port B, C or D, and builds the three command bytes by
 * adding each pin's channel bit onto its port's tag.
 */
#include "devices/usb_port_bytes.h"

#include "core/control_ids.h"

namespace glimmora {
namespace {

enum class Port { B, C, D };

struct PinBit {
  Port port;
  int bit;
};

// Pins 1..18 (PinCombo1..18): PD0 PD1 PD3 PD5 PD6 PD7, PB0..PB5, PC0..PC5, and the bit each
// takes in its port byte.
constexpr PinBit kPortBitTable[kChannelCount] = {
    {Port::D, 0}, {Port::D, 1}, {Port::D, 2}, {Port::D, 3}, {Port::D, 4}, {Port::D, 5},
    {Port::B, 5}, {Port::B, 3}, {Port::B, 1}, {Port::B, 0}, {Port::B, 4}, {Port::B, 2},
    {Port::C, 5}, {Port::C, 4}, {Port::C, 3}, {Port::C, 2}, {Port::C, 0}, {Port::C, 1},
};

}  // namespace

PinSelection PinSelectionOf(const ControlStore& store) {
  PinSelection pins;
  // Pin p's selection lands at index p - 1.
  for (int pin = 1; pin <= kChannelCount; ++pin) pins[pin - 1] = store.State(PinComboId(pin));
  return pins;
}

UsbPortBytes UsbPortBytesOf(const std::array<std::uint8_t, kSlots>& channels, const PinSelection& pins) {
  UsbPortBytes bytes{kUsbTagC, kUsbTagB, kUsbTagD};
  for (int pin = 1; pin <= kChannelCount; ++pin) {
    const int k = pins[pin - 1];
    // A selection outside 0..18 leaves the pin's bit at 0.
    if (k < 0 || k >= kSlots) continue;
    // Each port's bits 0..5 are used once each, so the sum never reaches the next tag. For
    // example, pin 7 ({B, 5}) on a lit channel adds 1 << 5 = 32, making port B 64 + 32 = 96.
    const int value = (channels[k] != 0 ? 1 : 0) << kPortBitTable[pin - 1].bit;
    switch (kPortBitTable[pin - 1].port) {
      case Port::B:
        bytes.b += value;
        break;
      case Port::C:
        bytes.c += value;
        break;
      case Port::D:
        bytes.d += value;
        break;
    }
  }
  return bytes;
}

}  // namespace glimmora
