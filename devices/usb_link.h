// The link to the USB light controller: one-byte commands in 2-byte output reports (report
// ID 0, then the command byte), the presence check, and the sending of one engine pass. The
// link reports the controller's presence; the program shows it (app/usb_status.h).
//
// Command bytes: 0..63 port C pins, 64..127 port B, 128..191 port D, 192 + brightness
// (0..15), 208 + step low four bits, 224 + step high four bits.
//
// Thread: UsbCheck runs on the main thread; SendUsbPass on the USB sender's thread;
// SendUsbCommand on either. A mutex is held around every write and around the handle's
// replacement, so no write ever uses a closed handle.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

#include "devices/hid_transport.h"
#include "engine/engine_outputs.h"

namespace glimmora {

struct ProcessState;

class UsbLink {
 public:
  // The transport must outlive the link (the destructor closes an open handle).
  UsbLink(ProcessState& state, HidTransport& transport);
  ~UsbLink();
  UsbLink(const UsbLink&) = delete;
  UsbLink& operator=(const UsbLink&) = delete;

  // Sends the low 8 bits of value as one report; nothing when no controller is open.
  void SendUsbCommand(int value);
  // Presence check: opens the controller when it appears, closes it when it goes; true when
  // the presence changed. A controller that comes back marks brightness and step dirty.
  bool UsbCheck();
  // The presence the last check found.
  bool Present() const;
  // One engine pass: port C, port B, port D; then, when given, brightness, step low and step
  // high.
  void SendUsbPass(int portByteC, int portByteB, int portByteD, std::optional<UsbBrightness> brightness);
  // True while a controller handle is open.
  bool Connected() const;

 private:
  ProcessState& state_;
  HidTransport& transport_;
  mutable std::mutex mutex_;
  HidHandle handle_ = nullptr;   // guarded by mutex_
  std::uint8_t report_[2] = {};  // guarded by mutex_
};

}  // namespace glimmora
